# Under the desktops people use, GNOME's mutter and KDE's KWin on X11, at one and two device pixels per designed
# pixel: the window centred by the frame the window manager states (mutter 43 answers the program's request
# before the window appears, mutter 48 answers it with no frame; mutter 48 and KWin state their frame only once
# they have taken the window on, and the program centres it again then); the keys, the save dialog and the error box as under openbox. Each case on a fresh server with
# its own session bus.
source "$(dirname "$0")/lib.sh"

client_corner() { xwininfo -id "$WINDOW" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}'; }
frame_extents_set() { xprop -id "$WINDOW" _NET_FRAME_EXTENTS | contains '='; }

# centred_by_stated_frame SCALE: the frame's corner where centring by the outer size puts it, in device pixels,
# the reserve at the bottom scaled like the form. Qt places windows in whole designed pixels: at SCALE 2 the
# corner may be one device pixel off the exact middle.
centred_by_stated_frame() {
  local scale=$1 left right top bottom x y outer_width outer_height expected_x expected_y
  frame_extents_set || return 1
  IFS=', ' read -r left right top bottom <<<"$(xprop -id "$WINDOW" _NET_FRAME_EXTENTS | sed 's/.*= //')"
  read -r x y <<<"$(client_corner)"
  outer_width=$((CLIENT_WIDTH * scale + left + right))
  outer_height=$((CLIENT_HEIGHT * scale + top + bottom))
  expected_x=$(((1280 - outer_width) / 2))
  expected_y=$(((1024 - outer_height - VERTICAL_RESERVE * scale) / 2))
  FRAME_SEEN="frame $left,$right,$top,$bottom: corner $((x - left)),$((y - top)), centred $expected_x,$expected_y"
  [ $((x - left - expected_x)) -le $((scale - 1)) ] && [ $((expected_x - x + left)) -le $((scale - 1)) ] &&
    [ $((y - top - expected_y)) -le $((scale - 1)) ] && [ $((expected_y - y + top)) -le $((scale - 1)) ]
}
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# mutter 50 and later are Wayland compositors only, with no --x11: their cases are reported skipped, the others run.
mutter_help=$(mutter --help 2>&1 || true)
skipped=()

# case | window manager | device pixels per designed pixel
while IFS='|' read -r name manager scale; do
  if [ "$manager" = mutter ] && ! contains -e '--x11' <<<"$mutter_help"; then
    echo "SKIP: $name: $(mutter --version 2>/dev/null | head -n 1) has no X11 window manager (no --x11)"
    skipped+=("$name")
    continue
  fi
  start_xvfb 1280 1024
  start_session_bus
  start_desktop_window_manager "$manager"
  start_program "QT_SCALE_FACTOR=$scale"
  SCALE=$scale
  FRAME_SEEN=
  wait_until 20 centred_by_stated_frame "$scale" || fail "$name: not centred by the stated frame ($FRAME_SEEN)"
  pass "$name: the $((CLIENT_WIDTH * scale)) x $((CLIENT_HEIGHT * scale)) window centred by its outer size, $FRAME_SEEN"
  first_corner=$(client_corner)

  wait_until 10 is_active "$WINDOW" || fail "$name: the window has no focus"
  serial=$(expected_serial)
  "$RENDER_NUMBER" "$SCRATCH/number.ppm" "$serial" "$scale"
  press Return
  wait_for_picture "$SCRATCH/number.ppm" || fail "$name: Return on the focused first button did not draw $serial"
  pass "$name: Return on the focused first button draws $serial"

  press Tab
  press Return
  wait_until 10 dialog_shown || fail "$name: Tab, then Return opened no save dialog"
  wait_until 10 is_active "$DIALOG" || fail "$name: the save dialog has no focus"
  xdotool key ctrl+a
  xdotool type --delay 30 NOMER
  close_dialog Return
  wait_for_file "$SCRATCH/work/NOMER.jpg" || fail "$name: nothing was saved"
  reference_jpeg "$SCRATCH/number.ppm" "$SCRATCH/reference.jpg"
  cmp "$SCRATCH/work/NOMER.jpg" "$SCRATCH/reference.jpg" || fail "$name: the saved file is not the reference encoding"
  pass "$name: Tab, Return, a name and Return save the picture"

  wait_until 10 is_active "$WINDOW" || fail "$name: the window has no focus back after the dialog"
  press Return
  wait_until 10 dialog_shown || fail "$name: Return opened no save dialog again"
  wait_until 10 is_active "$DIALOG" || fail "$name: the save dialog has no focus"
  xdotool key ctrl+a
  xdotool type --delay 30 "$SCRATCH/missing/NOMER.jpg"
  press Return
  wait_until 10 error_box_shown || fail "$name: no error box for a folder that does not exist"
  transient_for=$(xprop -id "$BOX" WM_TRANSIENT_FOR | awk '{print $NF}')
  [ "$((transient_for))" = "$WINDOW" ] || fail "$name: the error box is transient for $transient_for, not the window"
  xprop -id "$BOX" _NET_WM_STATE | contains _NET_WM_STATE_MODAL || fail "$name: the error box is not modal"
  wait_until 10 is_active "$BOX" || fail "$name: the error box has no focus"
  DIALOG=$BOX
  close_dialog Return
  pass "$name: the error box is modal, transient for the window, and closes on Return"

  [ "$(client_corner)" = "$first_corner" ] || fail "$name: the window moved from $first_corner to $(client_corner)"
  rm -f "$SCRATCH/work/NOMER.jpg"
  stop_program
  stop_helpers
  stop_xvfb
done <<'CASES'
mutter|mutter|1
mutter at twice the density|mutter|2
KWin|kwin|1
KWin at twice the density|kwin|2
CASES
if [ ${#skipped[@]} -gt 0 ]; then
  printf -v skipped_list '%s, ' "${skipped[@]}"
  echo "SKIP: not run here: ${skipped_list%, }"
  exit 77
fi
