# The window when the press fails (a serial source that always raises): the error box shows the message with
# the full-stop rule over the window, the picture stays blank, and the program runs on, a second press too.
# Usage: failing_press.sh TEMPLATE failing_press.exe window_probe.exe encode_picture.exe
source "$(dirname "$0")/desktop.sh" "$@"

Message='Cannot read the serial number of drive C:\. The device is not ready.'
# The box's title is the program's name: the executable's, without its extension.
Title=$(basename "$NOMER" .exe)

# The desktop first: Wine's first program starts its desktop process, which must find the X server.
start_desktop
form_at 96
start_nomer
convert -size "${PICTURE_WIDTH}x$PICTURE_HEIGHT" "xc:rgb($FILL_COLOR)" -depth 8 "$SCRATCH/blank.png"
wait_for_picture "$SCRATCH/blank.png" || fail "the picture is not blank at start"

# press_fails HOW: the first button pressed by HOW; the box, its text, closing it, the program after it.
press_fails() {
  "$@"
  wait_until 10 probe_is box_title "$Title" || fail "no error box captioned $Title after $*"
  text=$(probe box_text)
  [ "$text" = "$Message" ] || fail "error box text: $text"
  box=$(program_windows | grep -vx "$WINDOW" | head -n 1)
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  press Return
  wait_until 5 test -z "$(probe box_title)" || fail "the error box did not close"
  kill -0 "$PROGRAM_PID" || fail "the program ended after the error"
  wait_for_picture "$SCRATCH/blank.png" || fail "the failed press changed the picture"
}
press_fails click "$BUTTON1_X" "$BUTTON1_Y"
pass "a failed press shows \"$Message\" over the window; the picture stays blank"
xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
wait_until 5 probe_is focus_id 101 || fail "the focus is not back on Button1 ($(probe focus_id))"
press_fails press Return
pass "the program runs on: Enter on Button1 fails the same way again"

xdotool key alt+F4
wait_until 10 program_ended || fail "the program did not end when its window was closed"
PROGRAM_PID=
pass "closing the window ends the program"
