# At a device pixel ratio of 2: the picture on screen and in the saved file has twice the designed size in sharp
# device pixels (770 x 178).
source "$(dirname "$0")/lib.sh"

start_xvfb 1920 1200
start_program QT_SCALE_FACTOR=2
SCALE=2

size=$(xwininfo -id "$WINDOW" | awk '/^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print w "x" h}')
expected_size=$((CLIENT_WIDTH * SCALE))x$((CLIENT_HEIGHT * SCALE))
[ "$size" = "$expected_size" ] || fail "the window is $size device pixels, not $expected_size"
pass "the window is $CLIENT_WIDTH x $CLIENT_HEIGHT at twice the density"

serial=$(expected_serial)
"$RENDER_NUMBER" "$SCRATCH/number.ppm" "$serial" 2
click "$BUTTON1_X" "$BUTTON1_Y"
picture_size="$((PICTURE_WIDTH * SCALE)) x $((PICTURE_HEIGHT * SCALE))"
wait_for_picture "$SCRATCH/number.ppm" || fail "the picture does not show $serial drawn at $picture_size"
problem=$(designed_picture "$SCRATCH/picture.png" "$serial" 2) || fail "the picture is not as designed: $problem"
pass "the number is drawn in device pixels, $picture_size with a 128-pixel em"

save_as NOMER
wait_for_file "$SCRATCH/work/NOMER.jpg" || fail "nothing was saved"
[ "$(identify -format '%w x %h' "$SCRATCH/work/NOMER.jpg")" = "$picture_size" ] ||
  fail "the saved picture is not $picture_size"
reference_jpeg "$SCRATCH/number.ppm" "$SCRATCH/reference.jpg"
cmp "$SCRATCH/work/NOMER.jpg" "$SCRATCH/reference.jpg" || fail "the saved file is not the reference encoding"
pass "the saved JPEG is 770 x 178"
