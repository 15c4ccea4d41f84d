# Under a real window manager (openbox): the window centred by its outer size, frame included, from the first
# moment it is seen (the frame is mapped there and never moved); the keyboard as a user uses it; the save dialog
# browsing /proc; the error box attached; the frame asked of the window manager on the display and screen Qt
# uses, whatever $DISPLAY says.
source "$(dirname "$0")/lib.sh"

start_xvfb 1024 768
# Every place a top-level window takes, openbox's frames included, from before the program starts.
start_helper moves.log python3 "$E2E_DIR/frame_moves.py"
wait_until 10 contains -x ready "$SCRATCH/moves.log" || fail "the window watcher did not start: $(cat "$SCRATCH/moves.log")"
start_openbox
start_program

# frame_corner: the top-left corner of the frame openbox has put around the window, as "X,Y".
frame_corner() {
  local frame
  frame=$(xwininfo -children -id "$WINDOW" | awk '/Parent window id/ {print $4}')
  xwininfo -id "$frame" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x "," y}'
}
frame_extents_set() { xprop -id "$WINDOW" _NET_FRAME_EXTENTS | contains '='; }

# centred_by_frame SCREEN_WIDTH SCREEN_HEIGHT: the window, its client area fitted, with openbox's frame centred
# on the screen by that outer size from the first moment it is seen. Sets first_corner.
centred_by_frame() {
  local left right top bottom geometry width height outer_width outer_height expected_corner
  wait_until 5 frame_extents_set || fail "openbox set no _NET_FRAME_EXTENTS"
  first_corner=$(frame_corner)
  IFS=', ' read -r left right top bottom <<<"$(xprop -id "$WINDOW" _NET_FRAME_EXTENTS | sed 's/.*= //')"
  geometry=$(xwininfo -id "$WINDOW")
  width=$(awk '/^  Width:/ {print $2}' <<<"$geometry")
  height=$(awk '/^  Height:/ {print $2}' <<<"$geometry")
  [ "$width x $height" = "$CLIENT_WIDTH x $CLIENT_HEIGHT" ] || fail "the client area is $width x $height"
  outer_width=$((width + left + right))
  outer_height=$((height + top + bottom))
  expected_corner="$((($1 - outer_width) / 2)),$((($2 - outer_height - VERTICAL_RESERVE) / 2))"
  [ "$first_corner" = "$expected_corner" ] ||
    fail "the frame ($left,$right,$top,$bottom) of the $outer_width x $outer_height window is at $first_corner, not $expected_corner"
  pass "client $CLIENT_WIDTH x $CLIENT_HEIGHT, frame $left,$right,$top,$bottom: the $outer_width x $outer_height window centred at $first_corner on $1 x $2"
}
centred_by_frame 1024 768

is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
wait_until 5 is_active "$WINDOW" || fail "openbox did not give the window the focus"
serial=$(expected_serial)
"$RENDER_NUMBER" "$SCRATCH/number.ppm" "$serial"
press Return
wait_for_picture "$SCRATCH/number.ppm" || fail "Return on the focused first button did not draw $serial"
pass "Return on the focused first button draws $serial"

press Tab
press Return
wait_until 10 dialog_shown || fail "Tab, then Return opened no save dialog"
wait_until 5 is_active "$DIALOG" || fail "the save dialog has no focus"
pass "Tab, then Return opens the save dialog"

# Typing a folder of special files lists it; nothing in it may be read. Escape closes the name completer's
# list first, then the dialog: the program must still be there to hear both.
xdotool key ctrl+a
xdotool type --delay 50 /proc/
escape_until_closed() {
  dialog_closed && return 0
  press Escape
  return 1
}
wait_until 10 escape_until_closed || fail "the program hangs after /proc/ was typed into the save dialog"
press Return # the focus is back on the second button: the dialog opens again
wait_until 10 dialog_shown || fail "the program does not respond after /proc/ was typed into the save dialog"
pass "typing /proc/ into the save dialog, then Escape: the program stays responsive"

# An error while the window waits behind the dialog: the error box belongs to the window.
wait_until 5 is_active "$DIALOG" || fail "the save dialog has no focus"
xdotool key ctrl+a
xdotool type --delay 30 "$SCRATCH/missing/NOMER.jpg"
press Return
wait_until 10 error_box_shown || fail "no error box for a folder that does not exist"
transient_for=$(xprop -id "$BOX" WM_TRANSIENT_FOR | awk '{print $NF}')
[ "$((transient_for))" = "$WINDOW" ] || fail "the error box is transient for $transient_for, not the window"
xprop -id "$BOX" _NET_WM_STATE | contains _NET_WM_STATE_MODAL || fail "the error box is not modal"
DIALOG=$BOX
close_dialog Return
pass "the error box is modal and transient for the window"

[ "$(frame_corner)" = "$first_corner" ] || fail "the window moved from $first_corner to $(frame_corner)"
pass "the window stayed where it first appeared"
# From the moment openbox mapped its frame, seconds ago: one place only, so the window was never seen elsewhere.
frame=$(xwininfo -children -id "$WINDOW" | awk '/Parent window id/ {print $4}')
places=$(awk -v frame="$frame" '$2 == frame && ($1 == "map" || mapped) { mapped = 1; print $3 "," $4 }' "$SCRATCH/moves.log" | sort -u)
[ "$places" = "$first_corner" ] || fail "the frame $frame was at ${places//$'\n'/ } from its mapping on, not at $first_corner alone"
pass "the frame was mapped at $first_corner and never moved"

# The frame is asked where Qt shows the window, whatever $DISPLAY says. On the other display or screen, a fake
# window manager that would answer at once with another frame hears whether anything is asked there.
# not_asked_elsewhere LOG: that window manager heard no request.
not_asked_elsewhere() {
  [ ! -s "$SCRATCH/$1" ] || fail "the window manager on the other display or screen was asked: $(cat "$SCRATCH/$1")"
}

# The program's display given as -display, $DISPLAY naming another server.
stop_program
stop_helpers
stop_xvfb
start_xvfb 1024 768
elsewhere=$DISPLAY
start_helper elsewhere.log python3 "$E2E_DIR/fake_window_manager.py" 0:30,30,30,30 0:30,30,30,30
wait_until 10 window_manager_running || fail "the fake window manager did not start: $(cat "$SCRATCH/elsewhere.log")"
start_xvfb 800 600
start_openbox
start_program "DISPLAY=$elsewhere" -- -display "$DISPLAY"
[ -z "$(DISPLAY=$elsewhere xdotool search --pid "$PROGRAM_PID" --onlyvisible 2>/dev/null)" ] ||
  fail "a window of the program appeared on \$DISPLAY ($elsewhere), not on -display $DISPLAY"
centred_by_frame 800 600
not_asked_elsewhere elsewhere.log
pass "-display $DISPLAY with DISPLAY=$elsewhere: the frame asked on $DISPLAY only"

# The program on the second screen of a server: openbox manages that screen only, the fake window manager the
# first.
stop_program
stop_helpers
stop_xvfb
start_xvfb 1024 768 -screen 1 800x600x24
start_helper elsewhere-screen.log python3 "$E2E_DIR/fake_window_manager.py" 0:30,30,30,30 0:30,30,30,30
wait_until 10 window_manager_running || fail "the fake window manager did not start: $(cat "$SCRATCH/elsewhere-screen.log")"
export DISPLAY=$DISPLAY.1
ROOT_WINDOW=$(xwininfo -root | awk '/Window id:/ {print $4}')
start_openbox
start_program
centred_by_frame 800 600
not_asked_elsewhere elsewhere-screen.log
pass "DISPLAY=$DISPLAY: the frame asked on screen 1 only"
