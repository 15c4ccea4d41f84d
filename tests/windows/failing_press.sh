# The window with a failure put in (failing_press.exe): the error box shows the message with the full-stop
# rule, and the program runs on. A press that can't read the number leaves the picture blank, by mouse and by
# Enter, twice; a save dialog that fails (not a cancel) is told, not taken for a cancel; a form whose buttons
# can't be made leaves no window behind, and its box stays until it is answered.
# Usage: failing_press.sh TEMPLATE failing_press.exe window_probe.exe encode_picture.exe
source "$(dirname "$0")/desktop.sh" "$@"

# The box's title is the program's name: the executable's, without its extension.
Title=$(basename "$NOMER" .exe)

# The desktop first: Wine's first program starts its desktop process, which must find the X server.
start_desktop
form_at 96
convert -size "${PICTURE_WIDTH}x$PICTURE_HEIGHT" "xc:rgb($FILL_COLOR)" -depth 8 "$SCRATCH/blank.png"

# answer_box MESSAGE: the error box shows MESSAGE and closes on Enter.
answer_box() {
  wait_until 10 probe_is box_title "$Title" || fail "no error box captioned $Title"
  text=$(probe box_text)
  [ "$text" = "$1" ] || fail "error box text: $text"
  # Over the form, the box is the program's other window; with no form, its only one.
  box=$(program_windows | { grep -vx "$WINDOW" || true; } | head -n 1)
  xdotool windowfocus --sync "${box:-$WINDOW}" 2>/dev/null || true
  press Return
  wait_until 5 test -z "$(probe box_title)" || fail "the error box did not close"
}
# press_fails MESSAGE HOW...: the button pressed by HOW; the box, and the program after it with a blank picture.
press_fails() {
  "${@:2}"
  answer_box "$1"
  kill -0 "$PROGRAM_PID" || fail "the program ended after the error"
  wait_for_picture "$SCRATCH/blank.png" || fail "the failed press changed the picture"
}
close_program() {
  xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
  xdotool key alt+F4
  wait_until 10 program_ended || fail "the program did not end when its window was closed"
  PROGRAM_PID=
}

Message='Cannot read the serial number of drive C:\. The device is not ready.'
start_nomer
wait_for_picture "$SCRATCH/blank.png" || fail "the picture is not blank at start"
press_fails "$Message" click "$BUTTON1_X" "$BUTTON1_Y"
pass "a failed press shows \"$Message\" over the window; the picture stays blank"
xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
wait_until 5 probe_is focus_id 101 || fail "the focus is not back on Button1 ($(probe focus_id))"
press_fails "$Message" press Return
pass "the program runs on: Enter on Button1 fails the same way again"
close_program
pass "closing the window ends the program"

# A name longer than the dialog's buffer: FNERR_BUFFERTOOSMALL (0x3003), made by a stand-in for the dialog.
Message='Cannot take the file name from the save dialog. The name is longer than 32767 characters.'
start_nomer dialog 3003
wait_for_picture "$SCRATCH/blank.png" || fail "the picture is not blank at start"
press_fails "$Message" click "$BUTTON2_X" "$BUTTON2_Y"
[ -z "$(ls "$SCRATCH/work")" ] || fail "the failed dialog wrote something: $(ls "$SCRATCH/work")"
pass "a failed save dialog shows \"$Message\" over the window, writes nothing, and the program runs on"
close_program

# The buttons refused by a CBT hook, after the form's window was made: the box with no window under it.
start_nomer start
answer=$(probe window)
[ "$answer" = none ] || fail "the form that could not be made left its window behind"
answer_box 'Cannot create the window.'
wait_until 10 program_ended || fail "the program did not end after the box"
status=0
wait "$PROGRAM_PID" || status=$?
PROGRAM_PID=
[ "$status" -eq 1 ] || fail "the program that could not make its form ended with $status, not 1"
pass "a form whose buttons can't be made leaves no window; its box stays until answered; exit code 1"
