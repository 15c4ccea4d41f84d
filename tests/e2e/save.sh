# Saving as a user does it: both buttons, a name typed into the real save dialog, the file found and decoded.
source "$(dirname "$0")/lib.sh"

start_xvfb 1280 1024
start_program

serial=$(expected_serial)
"$RENDER_NUMBER" "$SCRATCH/number.ppm" "$serial"
reference_jpeg "$SCRATCH/number.ppm" "$SCRATCH/reference.jpg"

click "$BUTTON1_X" "$BUTTON1_Y"
wait_for_picture "$SCRATCH/number.ppm" || fail "the picture does not show $serial"

save_as NOMER
wait_for_file "$SCRATCH/work/NOMER.jpg" || fail "no NOMER.jpg after saving: $(ls -A "$SCRATCH/work")"
cmp "$SCRATCH/work/NOMER.jpg" "$SCRATCH/reference.jpg" || fail "the saved file is not the reference encoding"
djpeg -ppm -outfile "$SCRATCH/decoded.ppm" "$SCRATCH/work/NOMER.jpg" || fail "djpeg cannot decode the saved file"
[ "$(identify -format '%w x %h' "$SCRATCH/decoded.ppm")" = "$PICTURE_WIDTH x $PICTURE_HEIGHT" ] ||
  fail "the decoded file is not $PICTURE_WIDTH x $PICTURE_HEIGHT"
pass "a name typed without extension saved as NOMER.jpg, $(stat -c %s "$SCRATCH/work/NOMER.jpg") bytes, equal to the reference"

visible=$(program_windows)
[ "$visible" = "$WINDOW" ] || fail "windows other than the main window are still visible: $visible"
pass "nothing of the dialog stays on screen"

before=$(stat -c %Y.%i "$SCRATCH/work/NOMER.jpg")
save_as NOMER.jpg
file_changed() { [ "$(stat -c %Y.%i "$SCRATCH/work/NOMER.jpg")" != "$before" ]; }
wait_until 5 file_changed || fail "the second save did not replace the file"
cmp "$SCRATCH/work/NOMER.jpg" "$SCRATCH/reference.jpg" || fail "saving twice gave another file"
[ "$(ls -A "$SCRATCH/work")" = "NOMER.jpg" ] || fail "stray files: $(ls -A "$SCRATCH/work")"
pass "saving again replaced the file without a question and gave the same bytes"
