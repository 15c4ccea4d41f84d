# The window as a user meets it: caption, blank picture, the number after a press, closing.
source "$(dirname "$0")/lib.sh"

start_xvfb 1280 1024
start_program

caption=$(xprop -id "$WINDOW" -notype _NET_WM_NAME | sed 's/^_NET_WM_NAME = //')
[ "$caption" = '"ОПРЕДЕЛЕНИЕ СЕРИЙНОГО НОМЕРА ДИСКА C:\\"' ] || fail "caption $caption"
pass "caption"

# The window's icon, as xprop draws it (light for aqua, dark for navy), against the art of the icon file.
xprop -id "$WINDOW" -notype _NET_WM_ICON | head -n 1 | grep -q 'Icon (32 x 32)' || fail "the window has no 32 x 32 icon"
shown_icon=$(icon_rows "$WINDOW")
[ "$shown_icon" = "$(designed_icon_rows "$E2E_DIR/../../resources/nomer.xpm")" ] ||
  fail "the window's icon is not the snowflake: $shown_icon"
pass "the snowflake icon"

"$RENDER_NUMBER" "$SCRATCH/blank.ppm" -
wait_for_picture "$SCRATCH/blank.ppm" || fail "the picture is not plain blue before any press"
pass "blank picture"

serial=$(expected_serial)
"$RENDER_NUMBER" "$SCRATCH/number.ppm" "$serial"
click "$BUTTON1_X" "$BUTTON1_Y"
wait_for_picture "$SCRATCH/number.ppm" || fail "the picture does not show $serial after a press"
pass "the first button shows $serial"

click "$BUTTON1_X" "$BUTTON1_Y"
# Opening the save dialog proves the press before it was handled; what the picture shows after it is final.
open_save_dialog
close_dialog Escape
wait_for_picture "$SCRATCH/number.ppm" || fail "a second press changed the picture"
pass "a second press gives the same picture"

python3 "$E2E_DIR/close_window.py" "$WINDOW"
wait_until 5 program_ended || fail "the program is still running after its window was closed"
wait "$PROGRAM_PID" || fail "the program ended with status $?"
PROGRAM_PID=
[ -z "$(ls -A "$SCRATCH/work")" ] || fail "closing wrote files: $(ls -A "$SCRATCH/work")"
pass "closing the window ends the program and writes nothing"
