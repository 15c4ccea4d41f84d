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
XVFB_PID=
PROGRAM_PID=

cleanup() {
  set +e
  [ -n "$PROGRAM_PID" ] && kill "$PROGRAM_PID" 2>/dev/null && wait "$PROGRAM_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  rm -rf "$SCRATCH"
  return 0
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

# start_xvfb WIDTH HEIGHT: a server of our own on a free display number.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "${1}x${2}x24" -nolisten tcp 3>"$SCRATCH/display" >"$SCRATCH/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$SCRATCH/display" ] && break
    sleep 0.1
  done
  [ -s "$SCRATCH/display" ] || fail "Xvfb did not start: $(cat "$SCRATCH/xvfb.log")"
  export DISPLAY=:$(cat "$SCRATCH/display")
}

# start_program [ENV=VALUE...]: the program in a scratch folder, so nothing is written into the checkout.
# Sets WINDOW to its visible top-level window.
start_program() {
  (cd "$SCRATCH/work" && exec env "$@" "$NOMER") >"$SCRATCH/program.log" 2>&1 &
  PROGRAM_PID=$!
  local root
  root=$(xwininfo -root | awk '/Window id:/ {print $4}')
  WINDOW=
  for _ in $(seq 100); do
    for id in $(xdotool search --pid "$PROGRAM_PID" --onlyvisible 2>/dev/null); do
      [ "$(printf '0x%x' "$id")" = "$root" ] || { WINDOW=$id; break; }
    done
    [ -n "$WINDOW" ] && break
    sleep 0.1
  done
  [ -n "$WINDOW" ] || fail "the program showed no window: $(cat "$SCRATCH/program.log")"
}

# window_shot OUT.png: the window's client area, exactly as drawn.
window_shot() { import -window "$WINDOW" -depth 8 "$1"; }

# picture_shot OUT.png: the picture area (8,8 385x89, times SCALE in device pixels) of the window.
SCALE=1
picture_shot() {
  window_shot "$SCRATCH/window.png"
  convert "$SCRATCH/window.png" -crop $((385 * SCALE))x$((89 * SCALE))+$((8 * SCALE))+$((8 * SCALE)) +repage "$1"
}

# same_pixels A B: no pixel differs.
same_pixels() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]; }

# wait_for_picture REFERENCE: until the picture area shows exactly the reference (5 s at most).
wait_for_picture() {
  for _ in $(seq 50); do
    picture_shot "$SCRATCH/picture.png"
    same_pixels "$SCRATCH/picture.png" "$1" && return 0
    sleep 0.1
  done
  return 1
}

# click X Y: at a point given in the window's designed (device-independent) pixels.
click() { xdotool mousemove --window "$WINDOW" $(($1 * SCALE)) $(($2 * SCALE)) click 1; }

# save_as NAME: presses the second button, types NAME into the dialog's name field and presses Return.
# The dialog starts in the program's working folder, so NAME lands in $SCRATCH/work.
save_as() {
  local main=$WINDOW root dialog=
  root=$(xwininfo -root | awk '/Window id:/ {print $4}')
  click 196 148
  for _ in $(seq 100); do
    for id in $(xdotool search --pid "$PROGRAM_PID" --onlyvisible 2>/dev/null); do
      [ "$id" != "$main" ] && [ "$(printf '0x%x' "$id")" != "$root" ] && dialog=$id
    done
    [ -n "$dialog" ] && break
    sleep 0.1
  done
  [ -n "$dialog" ] || fail "no save dialog appeared"
  sleep 0.3
  xdotool windowfocus --sync "$dialog"
  # Typed through the server, as a keyboard does: the name field has the focus and "NOMER_C.JPG" in it.
  xdotool key ctrl+a
  xdotool type --delay 30 "$1"
  xdotool key Return
  xdotool keyup Return
  for _ in $(seq 50); do
    xwininfo -id "$dialog" 2>/dev/null | grep -q 'IsViewable' || break
    sleep 0.1
  done
}

# wait_for_file PATH: until it exists with some content (5 s at most).
wait_for_file() {
  for _ in $(seq 50); do [ -s "$1" ] && return 0; sleep 0.1; done
  return 1
}

# The serial number of the volume that holds "/", worked out here with the system's own tools
# (util-linux's blkid, udev's record, coreutils' stat) by the rules the README gives.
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
