# Saving under a file-size limit, as `(ulimit -f 1; nomer)` starts the program: the error box says why,
# nothing is left in the folder, and the program runs on.
source "$(dirname "$0")/lib.sh"

start_xvfb 1280 1024
# prlimit sets the limit (1 KiB, as ulimit -f 1) on the program alone, not on this script's screenshots.
start_program prlimit --fsize=1024

save_as NOMER_C.JPG
error_box_shown() {
  program_ended && fail "the program ended while saving: $(cat "$SCRATCH/program.log")"
  DIALOG=$(program_windows | grep -vx "$WINDOW" | head -n 1)
  [ -n "$DIALOG" ]
}
wait_until 5 error_box_shown || fail "no error box appeared: $(ls -A "$SCRATCH/work")"
# The error box: captioned with the program's name, as the application-wide error box is.
xprop -id "$DIALOG" -notype _NET_WM_NAME | contains -x '_NET_WM_NAME = "nomer"' ||
  fail "another window appeared: $(xprop -id "$DIALOG" _NET_WM_NAME)"
[ -z "$(ls -A "$SCRATCH/work")" ] || fail "the failed save left files: $(ls -A "$SCRATCH/work")"
pass "the save under a 1 KiB limit shows an error box and leaves nothing behind"

xdotool windowfocus --sync "$DIALOG"
close_dialog Return

serial=$(expected_serial)
"$RENDER_NUMBER" "$SCRATCH/number.ppm" "$serial"
click "$BUTTON1_X" "$BUTTON1_Y"
wait_for_picture "$SCRATCH/number.ppm" || fail "the window does not answer after the error box"
program_ended && fail "the program is gone"
pass "the program runs on: the first button still shows $serial"
