# The window as a user meets it: caption, blank picture, the number after a press, closing.
source "$(dirname "$0")/lib.sh"

start_xvfb 1280 1024
start_program

caption=$(xprop -id "$WINDOW" -notype _NET_WM_NAME | sed 's/^_NET_WM_NAME = //')
[ "$caption" = '"ОПРЕДЕЛЕНИЕ СЕРИЙНОГО НОМЕРА ДИСКА C:\\"' ] || fail "caption $caption"
pass "caption"

# The window's icon, as xprop draws it (light for aqua, dark for navy), against the art of the icon file.
xprop -id "$WINDOW" -notype _NET_WM_ICON | sed -n 1p | contains 'Icon (32 x 32)' || fail "the window has no 32 x 32 icon"
shown_icon=$(icon_rows "$WINDOW")
[ "$shown_icon" = "$(designed_icon_rows "$E2E_DIR/../../resources/nomer.xpm")" ] ||
  fail "the window's icon is not the snowflake: $shown_icon"
pass "the snowflake icon"

"$RENDER_NUMBER" "$SCRATCH/blank.ppm" -
wait_for_picture "$SCRATCH/blank.ppm" || fail "the picture is not plain blue before any press"
problem=$(designed_picture "$SCRATCH/picture.png" -) || fail "the blank picture is not as designed: $problem"
pass "blank picture"

# Another X client resizes the window far beyond its frozen size, with no window manager in between to hold the
# size hints: the window takes its size back, shows its picture, and its memory stays as it was.
client_size() { xwininfo -id "$WINDOW" | awk '/^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print w "x" h}'; }
resident_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$PROGRAM_PID/status"; }
frozen_size_back() { [ "$(client_size)" = "${CLIENT_WIDTH}x${CLIENT_HEIGHT}" ] && picture_is "$SCRATCH/blank.ppm"; }
memory_before=$(resident_kib)
xdotool windowsize "$WINDOW" 65535 65535
wait_until 10 frozen_size_back || fail "after a resize to 65535x65535 the window is $(client_size)"
memory_after=$(resident_kib)
[ "$memory_after" -lt $((memory_before + 65536)) ] ||
  fail "the resize took $(((memory_after - memory_before) / 1024)) MiB"
pass "a resize to 65535x65535 by another client: back at ${CLIENT_WIDTH}x${CLIENT_HEIGHT}, memory $memory_before -> $memory_after KiB"

serial=$(expected_serial)
"$RENDER_NUMBER" "$SCRATCH/number.ppm" "$serial"
click "$BUTTON1_X" "$BUTTON1_Y"
wait_for_picture "$SCRATCH/number.ppm" || fail "the picture does not show $serial after a press"
problem=$(designed_picture "$SCRATCH/picture.png" "$serial") || fail "the picture of $serial is not as designed: $problem"
pass "the first button shows $serial as designed"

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
