# Every click after a save presses what it lands on. A name typed with a folder in it, key by key as a person
# types, opens the dialog's name completer, whose list takes the pointer (a pointer grab) while it is up; Enter
# pressed with the list up saves. The disk is made slow (every fsync and fdatasync of the program waits a
# second, as on a USB stick): whatever the program writes on the way out of the dialog must not keep the list's
# grab, or the click made once the dialog has gone goes to the list and is lost. Without a window manager and
# under openbox, with a folder below the working one and with an absolute path.
source "$(dirname "$0")/lib.sh"

skip() {
  echo "SKIP: $*"
  exit 77
}
command -v strace >/dev/null || skip "strace, which makes the disk slow for the program, is not installed"

# type_slowly TEXT: each character pressed and released on its own, at a person's pace.
type_slowly() {
  local index
  for ((index = 0; index < ${#1}; index++)); do
    xdotool type --delay 60 "${1:index:1}"
    sleep 0.1
  done
}

# The completer's list: a window of the program's, neither the main window nor the dialog, that the window manager
# does not manage (Qt's popups are override-redirect), mapped on screen.
completer_shown() {
  local window
  for window in $(program_windows); do
    [ "$window" = "$WINDOW" ] || [ "$window" = "$DIALOG" ] && continue
    xwininfo -id "$window" 2>/dev/null | contains 'Override Redirect State: yes' && return 0
  done
  return 1
}
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
attached() { contains -e 'attached' -e 'Operation not permitted' -e 'ptrace' "$SCRATCH/strace.log"; }

# picture_pixels COLOUR: how many pixels of the picture area, read from the screen, are of COLOUR (R,G,B).
picture_pixels() {
  local left top
  read -r left top < <(xwininfo -id "$WINDOW" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}')
  import -window root -depth 8 -crop "${PICTURE_WIDTH}x${PICTURE_HEIGHT}+$((left + PICTURE_LEFT))+$((top + PICTURE_TOP))" \
    +repage "$SCRATCH/screen.png"
  convert "$SCRATCH/screen.png" -fill black +opaque "rgb($1)" -fill white -opaque "rgb($1)" -format '%[fx:int(mean * w * h + 0.5)]' info:
}
number_drawn() { [ "$(picture_pixels "$NUMBER_COLOR")" -gt 0 ]; }

mkdir -p "$SCRATCH/work/folder/sub/inner" "$SCRATCH/work/folder/sub2" "$SCRATCH/work/folder/subway"
touch "$SCRATCH/work/folder/x.jpg" "$SCRATCH/work/folder/sub/a.jpg"

# case_of WINDOW_MANAGER NAME SAVED OFFERED: NAME typed into the dialog, the completer offering OFFERED (a file
# made beforehand) when Enter is pressed, must save SAVED; one click on the first button once the dialog has gone
# must draw the number.
case_of() {
  start_xvfb 1280 1024
  [ "$1" = none ] || start_openbox
  start_program
  [ "$1" = none ] || wait_until 5 is_active "$WINDOW" || fail "$1 did not give the window the focus"
  start_helper strace.log strace -f -o /dev/null -e trace=fsync,fdatasync -e inject=fsync,fdatasync:delay_enter=1000000 \
    -p "$PROGRAM_PID"
  wait_until 10 attached || fail "strace did not start: $(cat "$SCRATCH/strace.log")"
  contains 'attached' "$SCRATCH/strace.log" || skip "strace cannot trace the program here: $(cat "$SCRATCH/strace.log")"
  [ "$(picture_pixels "$FILL_COLOR")" = $((PICTURE_WIDTH * PICTURE_HEIGHT)) ] ||
    fail "$1: the picture is not all of the fill colour $FILL_COLOR before the first press"
  touch "$4"
  open_save_dialog
  xdotool key ctrl+a
  type_slowly "$2"
  wait_until 5 completer_shown || fail "$1, $2: the name completer's list did not offer $(basename "$4")"
  press Return
  wait_until 5 dialog_closed || fail "$1, $2: the dialog is still open after Return"
  # As a person clicks: the pointer moved onto the button on the screen, pressed and released there.
  local left top
  read -r left top < <(xwininfo -id "$WINDOW" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}')
  xdotool mousemove $((left + BUTTON1_X)) $((top + BUTTON1_Y)) click 1
  wait_until 15 test -s "$3" || fail "$1, $2: nothing saved: $(ls -AR "$SCRATCH/work")"
  wait_until 10 number_drawn ||
    fail "$1, $2: the first click after the save drew no number (windows: $(program_windows | tr '\n' ' '))"
  pass "$1, $2: saved with the completer's list up, and the first click after it drew the number"
  stop_helpers # strace first: it ends with the program, and a helper that has ended can't be stopped
  stop_program
  stop_xvfb
  rm -f "$3" "$4"
}

for window_manager in none openbox; do
  case_of "$window_manager" folder/sub/NOMER "$SCRATCH/work/folder/sub/NOMER.jpg" "$SCRATCH/work/folder/sub/NOMER_OLD.JPG"
  case_of "$window_manager" "$SCRATCH/work/folder/sub/ABSOLUTE" "$SCRATCH/work/folder/sub/ABSOLUTE.jpg" \
    "$SCRATCH/work/folder/sub/ABSOLUTE_OLD.JPG"
done
