# Every click after a save presses what it lands on. A name typed with a folder in it opens the dialog's name
# completer, whose list must neither stay open nor keep the pointer once the dialog has closed. Tried without a
# window manager and under openbox, with a folder below the working one and with an absolute path, the list up
# (offering an older file whose name begins with the one typed) when Enter is pressed.
source "$(dirname "$0")/lib.sh"

serial=$(expected_serial)
"$RENDER_NUMBER" "$SCRATCH/number.ppm" "$serial"
mkdir "$SCRATCH/work/sub"

# case_of WINDOW_MANAGER NAME SAVED OFFERED: NAME typed into the dialog, the completer offering OFFERED (a file
# made beforehand), must save SAVED; then nothing but the window is on screen, and a single click on the first
# button draws the number.
case_of() {
  start_xvfb 1280 1024
  [ "$1" = none ] || start_openbox
  start_program
  [ "$1" = none ] || wait_until 5 is_active "$WINDOW" || fail "$1 did not give the window the focus"
  touch "$4"
  open_save_dialog
  xdotool key ctrl+a
  xdotool type --delay 30 "$2"
  wait_until 5 completer_shown || fail "$1, $2: the name completer's list did not offer $(basename "$4")"
  close_dialog Return
  wait_for_file "$3" || fail "$1, $2: nothing saved: $(ls -AR "$SCRATCH/work")"
  [ "$(program_windows)" = "$WINDOW" ] || fail "$1, $2: windows other than the main window: $(program_windows | tr '\n' ' ')"
  click "$BUTTON1_X" "$BUTTON1_Y"
  wait_for_picture "$SCRATCH/number.ppm" ||
    fail "$1, $2: the first click after the save did not draw $serial (windows: $(program_windows | tr '\n' ' '))"
  pass "$1, $2: saved, nothing but the window left on screen, and the first click after it drew $serial"
  stop_program
  stop_helpers
  stop_xvfb
  rm -f "$3" "$4"
}
completer_shown() { [ -n "$(program_windows | grep -vx -e "$WINDOW" -e "$DIALOG")" ]; }
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

for window_manager in none openbox; do
  case_of "$window_manager" sub/NOMER "$SCRATCH/work/sub/NOMER.jpg" "$SCRATCH/work/sub/NOMER_OLD.JPG"
  case_of "$window_manager" "$SCRATCH/work/sub/ABSOLUTE" "$SCRATCH/work/sub/ABSOLUTE.jpg" "$SCRATCH/work/sub/ABSOLUTE_OLD.JPG"
done
