# The window on screens of several sizes: client area 401 x 169, no resizing offered, centred with 28 pixels
# reserved at the bottom, and off the screen's edge where the screen is smaller than the window.
source "$(dirname "$0")/lib.sh"

for screen in 1280x1024:439:413 1024x768:311:285 320x240:-40:21; do
  IFS=: read -r size left top <<<"$screen"
  start_xvfb "${size%x*}" "${size#*x}"
  start_program

  geometry=$(xwininfo -id "$WINDOW")
  x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry")
  y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry")
  width=$(awk '/^  Width:/ {print $2}' <<<"$geometry")
  height=$(awk '/^  Height:/ {print $2}' <<<"$geometry")
  [ "$width x $height" = "401 x 169" ] || fail "$size: the window is $width x $height"
  [ "$x,$y" = "$left,$top" ] || fail "$size: the window is at $x,$y, not $left,$top"
  hints=$(xprop -id "$WINDOW" WM_NORMAL_HINTS)
  grep -q 'minimum size: 401 by 169' <<<"$hints" || fail "$size: minimum size hint: $hints"
  grep -q 'maximum size: 401 by 169' <<<"$hints" || fail "$size: maximum size hint: $hints"
  pass "$size: 401 x 169 at $x,$y, size hints forbid resizing"

  stop_program
  stop_xvfb
done
