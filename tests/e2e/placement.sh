# The window on screens of several sizes: the fitted client area, no resizing offered, centred with 28 pixels
# reserved at the bottom (439,413 on 1280 x 1024), and off the screen's edge where the screen is smaller than
# the window.
source "$(dirname "$0")/lib.sh"

for size in 1280x1024 1024x768 320x240; do
  left=$(((${size%x*} - CLIENT_WIDTH) / 2)) top=$(((${size#*x} - CLIENT_HEIGHT - VERTICAL_RESERVE) / 2))
  start_xvfb "${size%x*}" "${size#*x}"
  start_program

  geometry=$(xwininfo -id "$WINDOW")
  x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry")
  y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry")
  width=$(awk '/^  Width:/ {print $2}' <<<"$geometry")
  height=$(awk '/^  Height:/ {print $2}' <<<"$geometry")
  [ "$width x $height" = "$CLIENT_WIDTH x $CLIENT_HEIGHT" ] || fail "$size: the window is $width x $height"
  [ "$x,$y" = "$left,$top" ] || fail "$size: the window is at $x,$y, not $left,$top"
  hints=$(xprop -id "$WINDOW" WM_NORMAL_HINTS)
  grep -q "minimum size: $CLIENT_WIDTH by $CLIENT_HEIGHT" <<<"$hints" || fail "$size: minimum size hint: $hints"
  grep -q "maximum size: $CLIENT_WIDTH by $CLIENT_HEIGHT" <<<"$hints" || fail "$size: maximum size hint: $hints"
  pass "$size: $CLIENT_WIDTH x $CLIENT_HEIGHT at $x,$y, size hints forbid resizing"

  stop_program
  stop_xvfb
done
