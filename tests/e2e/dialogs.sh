# The save dialog and the files it saves: opened by the second button, named, answered, waited for; the error box.
# Needs WINDOW, program_windows (program.sh), click and press (screen.sh) and tests/support/checks.sh.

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

# close_dialog KEY: presses KEY in the dialog and waits until it is gone.
close_dialog() {
  press "$1"
  wait_until 5 dialog_closed || fail "the dialog is still open after $1"
}
dialog_closed() { ! xwininfo -id "$DIALOG" 2>/dev/null | contains 'IsViewable'; }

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

# error_box_shown: sets BOX to the error box where it is shown, told by its title and its role, a dialog: every
# window of the program has the class "nomer", and the name completer's list, which may still be up when Return
# is pressed, is a window of the program too.
error_box_shown() {
  local window
  for window in $(program_windows); do
    BOX=$window
    xprop -notype -id "$window" WM_NAME | contains -x 'WM_NAME = "nomer"' &&
      xprop -notype -id "$window" _NET_WM_WINDOW_TYPE | contains _NET_WM_WINDOW_TYPE_DIALOG && return 0
  done
  return 1
}
