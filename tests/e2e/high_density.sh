# At a device pixel ratio of 2: the picture on screen and in the saved file has 770 x 178 sharp device pixels.
source "$(dirname "$0")/lib.sh"

start_xvfb 1920 1200
start_program QT_SCALE_FACTOR=2
SCALE=2

size=$(xwininfo -id "$WINDOW" | awk '/^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print w "x" h}')
[ "$size" = "802x338" ] || fail "the window is $size device pixels, not 802x338"
pass "the window is 401 x 169 at twice the density"

serial=$(expected_serial)
"$RENDER_NUMBER" "$SCRATCH/number.ppm" "$serial" 2
click 196 116
wait_for_picture "$SCRATCH/number.ppm" || fail "the picture does not show $serial drawn at 770 x 178"
pass "the number is drawn in device pixels, 770 x 178 with a 128-pixel em"

save_as NOMER
wait_for_file "$SCRATCH/work/NOMER.jpg" || fail "nothing was saved"
[ "$(identify -format '%w x %h' "$SCRATCH/work/NOMER.jpg")" = "770 x 178" ] || fail "the saved picture is not 770 x 178"
cjpeg -quality 100 -dct float -outfile "$SCRATCH/reference.jpg" "$SCRATCH/number.ppm"
cmp "$SCRATCH/work/NOMER.jpg" "$SCRATCH/reference.jpg" || fail "the saved file is not the reference encoding"
pass "the saved JPEG is 770 x 178"
