# Under the desktops' own Wayland compositors, GNOME's mutter and KDE's KWin, each nested in an Xvfb that shows
# its screen (mutter 51 through its development kit's window), with the program on Qt's Wayland platform: asked to maximise the way a user asks there, the window
# keeps its size and the program stays connected. A compositor may maximise it for an instant, and a client that
# then commits another size is disconnected, which ends it. Whoever draws the frame is read from the program's
# Wayland log: the compositor (server-side decoration, KWin's Breeze) or Qt (its own caption bar, under mutter).
# Each case on a fresh compositor with its own session bus.
source "$(dirname "$0")/lib.sh"
source "$E2E_DIR/wayland_client.sh"
SOCKET=nomer-e2e
# Their settings in memory, not in a user's dconf.
export GSETTINGS_BACKEND=memory
# mutter 48 dithers its gradient desktop and repaints it with other noise, a level apart, once a window has
# changed: that is no change.
SCREEN_FUZZ=1%

# start_compositor mutter|kwin: on the current Xvfb, taking clients on $SOCKET before this returns; otherwise
# sets WHY_NOT to why the release's compositor cannot run so.
start_compositor() {
  WHY_NOT=
  # The last case's compositor leaves its socket behind.
  rm -f "$XDG_RUNTIME_DIR/$SOCKET" "$XDG_RUNTIME_DIR/$SOCKET.lock"
  case $1 in
  mutter)
    command -v mutter >/dev/null || { WHY_NOT="mutter is not installed"; return 1; }
    local mutter_help
    mutter_help=$(mutter --help 2>&1)
    if contains -e '--nested' <<<"$mutter_help"; then
      MUTTER_DEBUG_DUMMY_MODE_SPECS=1280x1024 start_helper mutter.log \
        mutter --wayland --nested --no-x11 --sm-disable --wayland-display "$SOCKET"
    else
      # mutter 51 has no nested mode: its development kit shows its headless screen in a window of its own
      # (GTK's, fed through PipeWire) and passes that window's pointer and keys on to it as input (libei).
      contains -e '--devkit' <<<"$mutter_help" && [ -x /usr/libexec/mutter-devkit ] ||
        { WHY_NOT="$(mutter --version | head -n 1) has no nested mode, and no development kit (mutter-dev-bin) to show its headless screen"; return 1; }
      command -v pipewire >/dev/null && command -v wireplumber >/dev/null ||
        { WHY_NOT="mutter's development kit needs PipeWire (pipewire, wireplumber)"; return 1; }
      rm -f "$XDG_RUNTIME_DIR"/pipewire-0*
      start_helper pipewire.log pipewire
      start_helper wireplumber.log wireplumber
      wait_until 10 test -S "$XDG_RUNTIME_DIR/pipewire-0" || fail "PipeWire did not start: $(tail -n 20 "$SCRATCH/pipewire.log")"
      GSK_RENDERER=cairo GTK_A11Y=none start_helper mutter.log mutter --devkit --no-x11 --wayland-display "$SOCKET"
    fi
    ;;
  kwin)
    local kwin
    kwin=$(command -v kwin_wayland) || { WHY_NOT="kwin_wayland is not installed (kwin-wayland)"; return 1; }
    # Debian gives kwin_wayland a file capability (cap_sys_resource, for its own limits); where the system's
    # bounding set lacks it, as in a container, the kernel refuses to run the binary at all. A copy without it
    # runs as any program; KWin loads its own Qt platform only under the name kwin_wayland.
    if ! "$kwin" --version >/dev/null 2>&1; then
      mkdir -p "$SCRATCH/bin"
      cp "$kwin" "$SCRATCH/bin/kwin_wayland"
      kwin=$SCRATCH/bin/kwin_wayland
    fi
    # QPainter compositing: Xvfb offers no GL worth having.
    KWIN_COMPOSE=Q start_helper kwin.log "$kwin" --x11-display "$DISPLAY" --width 1280 --height 1024 \
      --socket "$SOCKET" --no-lockscreen
    ;;
  esac
  wait_until 60 test -S "$XDG_RUNTIME_DIR/$SOCKET" || fail "$1 did not start: $(tail -n 20 "$SCRATCH/$1.log")"
}

# server_side_frame: the compositor draws the window's frame, as the program's decoration object was told.
server_side_frame() { wayland_log | contains 'zxdg_toplevel_decoration_v1@[0-9]*\.configure(2)'; }

# A point on the caption bar, Qt's or the compositor's: above the client area, whose top is 8 pixels above the
# picture, clear of the icon and the buttons.
caption_x() { echo $((picture_x + 100)); }
caption_y() { echo $((picture_y - 20)); }

# log_since_mark: the program's Wayland log since MARK, its length in lines before the ask.
log_since_mark() { wayland_log | tail -n +$((MARK + 1)); }
# presses_since_mark: the pointer button presses the program got since MARK.
presses_since_mark() { log_since_mark | grep -c 'wl_pointer@[0-9]*\.button([0-9]*, [0-9]*, [0-9]*, 1)$' || true; }

# ask_to_maximise WAY [KEY CODE]: as a user asks; returns 1 with WHY_NOT set where WAY is not offered. Sets
# REACHED to the check, run once the screen is still, that the ask reached whoever answers it.
ask_to_maximise() {
  MARK=$(wc -l <"$SCRATCH/program.log")
  case $1 in
  button)
    # Qt's own maximise button, at its caption bar's right.
    server_side_frame && { WHY_NOT="the compositor draws the frame: Qt's own caption bar is not shown"; return 1; }
    aim_at $((picture_x + 355)) $((picture_y - 23))
    xdotool click 1
    PRESSES=1
    REACHED=maximise_asked
    return 0
    ;;
  caption)
    aim_at "$(caption_x)" "$(caption_y)"
    xdotool click --repeat 2 --delay 80 1
    PRESSES=2
    ;;
  *)
    wait_until 5 main_has_keyboard || fail "the window has no keyboard focus for $1"
    # The pointer out of the way, at rest: mutter's development kit draws it on its screen only once it moves.
    point_at 20 100
    press "$1"
    KEY_CODE=$2
    REACHED=shortcut_taken
    return 0
    ;;
  esac
  if server_side_frame; then REACHED=click_on_frame; else REACHED=click_on_caption_bar; fi
}
# Qt draws its caption bar on the window's own surface: the program got the presses.
# Qt's maximise button asks the compositor to maximise (Qt 6.4 and 6.8 under mutter): it was there and pressed.
# Qt 6.8's GNOME-like bar shows no maximise button for a window of fixed size, hence no such case in a GNOME session.
maximise_asked() { click_on_caption_bar && log_since_mark | contains 'xdg_toplevel@[0-9]*\.set_maximized()'; }
click_on_caption_bar() { [ "$(presses_since_mark)" -ge "$PRESSES" ]; }
# The compositor's frame took the presses: the program got none.
click_on_frame() { [ "$(presses_since_mark)" = 0 ]; }
# The compositor took the key as its shortcut: its press (the key's evdev code) never reached the program, while
# the modifier held with it did (a modifiers event with keys down), so the keys came through to this window.
shortcut_taken() {
  ! log_since_mark | contains "wl_keyboard@[0-9]*\.key([0-9]*, [0-9]*, $KEY_CODE, 1)\$" &&
    log_since_mark | contains 'wl_keyboard@[0-9]*\.modifiers([0-9]*, [1-9][0-9]*, '
}

# point_at X Y: the pointer there, once what it changes has been drawn; the screen then in $SCRATCH/before.png.
point_at() {
  xdotool mousemove "$1" "$2"
  rm -f "$SCRATCH/before.png"
  wait_until 5 screen_settled "$SCRATCH/before.png" || fail "the screen does not settle"
}
# aim_at X Y: point_at, on the window's frame (not the desktop's colour, as 30 pixels left of the picture,
# beyond any frame).
aim_at() {
  point_at "$1" "$2"
  local desktop here
  desktop=$(convert "$SCRATCH/before.png" -format "%[pixel:p{$((picture_x - 30)),$2}]" info:)
  here=$(convert "$SCRATCH/before.png" -format "%[pixel:p{$1,$2}]" info:)
  [ "$here" != "$desktop" ] || fail "$1,$2 is not on the window's frame ($here, as the desktop)"
}

main_geometry_known() { [ -n "$(main_geometry)" ]; }
geometry_kept() { still_connected "$name" && [ "$(main_geometry)" = "$geometry_before" ]; }

# stop_case: the program, then the helpers, the compositor before the services it uses (mutter's development kit
# ends with PipeWire), then the server.
stop_case() {
  stop_program
  local i
  for ((i = ${#HELPER_PIDS[@]} - 1; i >= 0; i--)); do stop_processes "${HELPER_PIDS[i]}"; done
  HELPER_PIDS=()
  stop_xvfb
}

skipped=()
ran=0
# case | compositor | how the user asks: button (Qt's maximise button), caption (a double-click on the caption
# bar) or a key (mutter's and KWin's default shortcuts to maximise) | that key's evdev code | the session's
# desktop, as GNOME's session names it (from Qt 6.8 on Qt draws its GNOME-like bar there)
while IFS='|' read -r name compositor way key_code desktop; do
  start_xvfb 1280 1024
  start_session_bus
  if ! start_compositor "$compositor"; then
    echo "SKIP: $name: $WHY_NOT"
    skipped+=("$name")
    stop_case
    continue
  fi
  start_wayland_program "$SOCKET" ${desktop:+"XDG_CURRENT_DESKTOP=$desktop"}
  wait_until 10 main_geometry_known || fail "$name: the main window's geometry is not in the program's Wayland log"
  geometry_before=$(main_geometry)
  # The window first takes the keyboard: a shortcut acts on the active window.
  wait_until 10 main_has_keyboard || fail "$name: the window never had the keyboard"
  frame="Qt's"
  server_side_frame && frame="the compositor's"
  rm -f "$SCRATCH/before.png"
  wait_until 5 screen_settled "$SCRATCH/before.png" || fail "$name: the screen does not settle"
  if ! ask_to_maximise "$way" "$key_code"; then
    echo "SKIP: $name: $WHY_NOT"
    skipped+=("$name")
  else
    rm -f "$SCRATCH/after.png"
    CHANGED=
    wait_until 10 left_as_it_was "$SCRATCH/before.png" "$name" ||
      fail "$name: maximising changed ${CHANGED:-nothing}, the picture at $(blue_box "$SCRATCH/after.png")"
    wait_until 5 geometry_kept || fail "$name: the window's geometry is $(main_geometry), not $geometry_before as before"
    "$REACHED" || fail "$name: the ask did not reach $frame frame ($REACHED)"
    asked="Qt asked nothing"
    log_since_mark | contains 'xdg_toplevel@[0-9]*\.set_maximized()' && asked="Qt asked the compositor to maximise"
    log_since_mark | sed -n 's/.* -> xdg_surface@[0-9]*\.set_window_geometry([0-9-]*, [0-9-]*, \([0-9]*\), \([0-9]*\))$/\1 \2/p' |
      contains -vx "$geometry_before" && asked+=", the window took the size it was given for an instant"
    pass "$name ($frame frame, $asked): the window is left as it is (${geometry_before/ /x} with its frame), still connected"
    ran=$((ran + 1))
  fi
  stop_case
done <<'CASES'
mutter: the caption bar's maximise button|mutter|button
mutter: a double-click on the caption bar|mutter|caption
mutter: Super+Up|mutter|super+Up|103
mutter in a GNOME session: a double-click on the caption bar|mutter|caption||GNOME
KWin: the caption bar's maximise button|kwin|button
KWin: a double-click on the caption bar|kwin|caption
KWin: Meta+PgUp|kwin|super+Prior|104
CASES
if [ ${#skipped[@]} -gt 0 ]; then
  printf -v skipped_list '%s; ' "${skipped[@]}"
  echo "not run here: ${skipped_list%; }"
fi
[ "$ran" -gt 0 ] || skip "no case could run"
