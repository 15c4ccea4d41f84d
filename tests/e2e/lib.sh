# Shared by the end-to-end tests: a private Xvfb server, the program started as a user starts it, screenshots.
# Usage from a test: source lib.sh PROGRAM RENDER_NUMBER
set -euo pipefail

NOMER=$1
RENDER_NUMBER=$2
E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SCRATCH=$(mktemp -d /tmp/nomer-e2e-XXXXXX)
export XDG_RUNTIME_DIR=$SCRATCH/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir "$SCRATCH/work"
unset QT_QPA_PLATFORM QT_SCALE_FACTOR
export LC_ALL=C.UTF-8 # xprop prints the caption and icon as UTF-8 text only in a UTF-8 locale
PROGRAM_PID=
ROOT_WINDOW=
HELPER_PIDS=() # servers beside the program: a window manager, a compositor

cleanup() {
  set +e
  stop_program
  stop_helpers
  stop_xvfb
  rm -rf "$SCRATCH"
  return 0
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

# wait_until SECONDS COMMAND...: runs COMMAND every tenth of a second until it succeeds; fails after SECONDS.
wait_until() {
  local limit=$1 deadline
  shift
  deadline=$((${EPOCHREALTIME/./} + limit * 1000000))
  until "$@"; do
    [ "${EPOCHREALTIME/./}" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# start_xvfb WIDTH HEIGHT [XVFB_ARGUMENT...]: a server of our own on a free display number, answering before this
# returns, with one more for each call (stop_xvfb stops them all); the arguments can add screens.
# Each server writes its number into a file of its own: a file shared with an earlier server could still hold
# that server's number when it is read. -noreset: by default the server resets when its last client leaves,
# and a client connecting meanwhile (the program, a window manager started after server_answers) is refused.
XVFB_PIDS=()
start_xvfb() {
  local display_file
  display_file=$(mktemp "$SCRATCH/display.XXXXXX")
  Xvfb -displayfd 3 -screen 0 "${1}x${2}x24" "${@:3}" -nolisten tcp -noreset 3>"$display_file" >"$display_file.log" 2>&1 &
  XVFB_PIDS+=($!)
  wait_until 10 test -s "$display_file" || fail "Xvfb did not start: $(cat "$display_file.log")"
  export DISPLAY=:$(cat "$display_file")
  wait_until 10 server_answers || fail "Xvfb on $DISPLAY does not answer: $(cat "$display_file.log")"
  ROOT_WINDOW=$(xwininfo -root | awk '/Window id:/ {print $4}')
}
server_answers() { xdpyinfo >/dev/null 2>&1; }

# stop_processes PID...: each one ended and waited for.
stop_processes() {
  local pid
  for pid in "$@"; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null || true
  done
}

stop_xvfb() {
  stop_processes "${XVFB_PIDS[@]}"
  XVFB_PIDS=()
}

# start_helper LOG COMMAND...: a server the program runs beside (a window manager, a compositor), its output
# in $SCRATCH/LOG; stopped before the X server.
start_helper() {
  local log=$1
  shift
  "$@" >"$SCRATCH/$log" 2>&1 &
  HELPER_PIDS+=($!)
}

stop_helpers() {
  stop_processes "${HELPER_PIDS[@]}"
  HELPER_PIDS=()
}

# start_openbox: the window manager on the current display, managing windows before this returns.
start_openbox() {
  start_helper openbox.log openbox --sm-disable
  wait_until 10 window_manager_running || fail "openbox did not start: $(cat "$SCRATCH/openbox.log")"
}
window_manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# program_windows: the program's visible windows, the root window left out (xdotool can list it).
program_windows() {
  local id
  for id in $(xdotool search --pid "$PROGRAM_PID" --onlyvisible 2>/dev/null); do
    [ "$(printf '0x%x' "$id")" != "$ROOT_WINDOW" ] && echo "$id"
  done
  return 0
}

# start_program [ENV=VALUE...] [-- ARGUMENT...]: the program in a scratch folder, so nothing is written into the
# checkout. Sets WINDOW to its visible top-level window on $DISPLAY.
start_program() {
  local settings=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    settings+=("$1")
    shift
  done
  [ $# -eq 0 ] || shift
  (cd "$SCRATCH/work" && exec env "${settings[@]}" "$NOMER" "$@") >"$SCRATCH/program.log" 2>&1 &
  PROGRAM_PID=$!
  WINDOW=
  wait_until 10 main_window_shown || fail "the program showed no window: $(cat "$SCRATCH/program.log")"
}
main_window_shown() {
  WINDOW=$(program_windows | head -n 1)
  [ -n "$WINDOW" ]
}

program_ended() { ! kill -0 "$PROGRAM_PID" 2>/dev/null; }

stop_program() {
  [ -n "$PROGRAM_PID" ] || return 0
  kill "$PROGRAM_PID" 2>/dev/null
  wait "$PROGRAM_PID" 2>/dev/null || true
  PROGRAM_PID=
}

# window_shot OUT.png: the window's client area, exactly as drawn.
window_shot() { import -window "$WINDOW" -depth 8 "$1"; }

# The form's numbers (client size, picture bounds, button middles, colours, captions) as the core describes the
# form; a script without the reference renderer reads them from its own platform's tool.
[ ! -x "$RENDER_NUMBER" ] || eval "$("$RENDER_NUMBER" --form)"

# picture_shot OUT.png: the picture area (its designed bounds, times SCALE in device pixels) of the window.
SCALE=1
picture_shot() {
  window_shot "$SCRATCH/window.png"
  convert "$SCRATCH/window.png" \
    -crop $((PICTURE_WIDTH * SCALE))x$((PICTURE_HEIGHT * SCALE))+$((PICTURE_LEFT * SCALE))+$((PICTURE_TOP * SCALE)) \
    +repage "$1"
}

# same_pixels A B: no pixel differs.
same_pixels() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]; }

# wait_for_picture REFERENCE: until the picture area shows exactly the reference (5 s at most).
wait_for_picture() { wait_until 5 picture_is "$1"; }
picture_is() {
  picture_shot "$SCRATCH/picture.png"
  same_pixels "$SCRATCH/picture.png" "$1"
}

# click X Y: at a point given in the window's designed (device-independent) pixels.
click() { xdotool mousemove --window "$WINDOW" $(($1 * SCALE)) $(($2 * SCALE)) click 1; }

# open_save_dialog: presses the second button and sets DIALOG to the save dialog once it has the focus.
# The program handles events in order, so everything sent before has been handled by then.
open_save_dialog() {
  DIALOG=
  click "$BUTTON2_X" "$BUTTON2_Y"
  wait_until 10 dialog_shown || fail "no save dialog appeared"
  wait_until 5 xdotool windowfocus --sync "$DIALOG" || fail "the save dialog takes no focus"
}
dialog_shown() {
  DIALOG=$(program_windows | grep -vx "$WINDOW" | head -n 1)
  [ -n "$DIALOG" ]
}

# press KEY: a key pressed and released. After a key closes a dialog its release goes to a window that no
# longer exists and the key would stay down, repeating into the next dialog: release it explicitly.
press() {
  xdotool key "$1"
  xdotool keyup "$1"
}

# close_dialog KEY: presses KEY in the dialog and waits until it is gone.
close_dialog() {
  press "$1"
  wait_until 5 dialog_closed || fail "the dialog is still open after $1"
}
dialog_closed() { ! xwininfo -id "$DIALOG" 2>/dev/null | grep -q 'IsViewable'; }

# save_as NAME: presses the second button, types NAME into the dialog's name field and presses Return.
# The dialog starts in the program's working folder, so NAME lands in $SCRATCH/work.
save_as() {
  open_save_dialog
  # Typed through the server, as a keyboard does: the name field has the focus and "NOMER_C.JPG" in it.
  xdotool key ctrl+a
  xdotool type --delay 30 "$1"
  close_dialog Return
}

# wait_for_file PATH: until it exists with some content (5 s at most).
wait_for_file() { wait_until 5 test -s "$1"; }

# The serial number of the volume that holds "/", worked out here with the system's own tools
# (util-linux's blkid, udev's record, coreutils' stat) by the README's steps 1 to 4, all but the vfat and ntfs3
# forms of step 4's kernel ID: those need a root on vfat or ntfs3, which a test machine doesn't have.
expected_serial() {
  local major minor mount_id source device identity uuid fstype digits id link
  # The device of "/" as the kernel sees it for this shell, whatever the mount table says about "/".
  read -r major minor < <(stat -c '%Hd %Ld' /)
  device=
  if [ "$major" != 0 ]; then
    device=/dev/$(sed -n 's/^DEVNAME=//p' "/sys/dev/block/$major:$minor/uevent" 2>/dev/null)
  else
    # Anonymous device numbers (btrfs, overlayfs, tmpfs): the source of "/"'s own mount entry, by its mount ID.
    # (awk reads the fdinfo of its own standard input, which is "/" opened as a folder.)
    mount_id=$(awk '$1 == "mnt_id:" {print $2}' /proc/self/fdinfo/0 2>/dev/null </ || true)
    source=$(findmnt -rnv -o ID,SOURCE 2>/dev/null | awk -v id="$mount_id" '$1 == id {print $2}' | tail -n 1)
    source=$(printf '%b' "$source") # findmnt -r writes a space as \x20
    if [ -b "$source" ]; then
      device=$source
      major=$((0x$(stat -c %t "$source"))) minor=$((0x$(stat -c %T "$source")))
    fi
  fi
  identity=
  if [ -b "$device" ] && [ "$(stat -c '%t:%T' "$device")" = "$(printf '%x:%x' "$major" "$minor")" ] &&
     (: <"$device") 2>/dev/null; then
    identity=$(blkid -p -o export "$device" 2>/dev/null || true)
  elif [ "$major" != 0 ] || [ -b "$device" ]; then
    if [ -e /run/udev/control ] && [ -r "/run/udev/data/b$major:$minor" ]; then
      identity=$(sed -n 's/^E:ID_FS_\(TYPE\|UUID\)=/\1=/p' "/run/udev/data/b$major:$minor")
    fi
    if [ -z "$identity" ]; then
      for link in /dev/disk/by-uuid/*; do
        [ -b "$link" ] && [ "$(stat -L -c '%t:%T' "$link")" = "$(printf '%x:%x' "$major" "$minor")" ] &&
          { identity="UUID=${link##*/}"; break; }
      done
    fi
  fi
  uuid=$(echo "$identity" | sed -n 's/^UUID=//p')
  fstype=$(echo "$identity" | sed -n 's/^TYPE=//p')
  digits=${uuid//-/}
  if [ -n "$digits" ] && [[ "$digits" =~ ^[0-9A-Fa-f]+$ ]]; then
    printf '%08X\n' "0x${digits: -8}"
  elif [ -n "$identity" ] && [ -z "$uuid" ] && [[ "$fstype" =~ ^(vfat|exfat|ntfs)$ ]]; then
    echo 00000000
  else
    id=$(printf '%016x' "0x$(stat -f -c %i /)")
    printf '%08X\n' $(( 0x${id:0:8} ^ 0x${id:8:8} ))
  fi
}
