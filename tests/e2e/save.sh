# Saving as a user does it: both buttons, a name typed into the real save dialog, the file found and decoded.
source "$(dirname "$0")/lib.sh"

start_xvfb 1280 1024
start_program
MAIN_WINDOW=$WINDOW

serial=$(expected_serial)
"$RENDER_NUMBER" "$SCRATCH/number.ppm" "$serial"
cjpeg -quality 100 -dct float -outfile "$SCRATCH/reference.jpg" "$SCRATCH/number.ppm"

click 196 116
wait_for_picture "$SCRATCH/number.ppm" || fail "the picture does not show $serial"

# save_as NAME: presses the second button, types NAME into the dialog's name field and presses Return.
save_as() {
  WINDOW=$MAIN_WINDOW
  click 196 148
  local dialog=
  for _ in $(seq 100); do
    for id in $(xdotool search --pid "$PROGRAM_PID" --onlyvisible 2>/dev/null); do
      [ "$id" != "$MAIN_WINDOW" ] && [ "$(printf '0x%x' "$id")" != "$ROOT_WINDOW" ] && dialog=$id
    done
    [ -n "$dialog" ] && break
    sleep 0.1
  done
  [ -n "$dialog" ] || fail "no save dialog appeared"
  sleep 0.3
  xdotool windowfocus --sync "$dialog"
  # Typed through the server, as a keyboard does: the name field has the focus and "NOMER_C.JPG" in it.
  xdotool key ctrl+a
  xdotool type --delay 30 "$1"
  xdotool key Return
  xdotool keyup Return
  for _ in $(seq 50); do
    xwininfo -id "$dialog" 2>/dev/null | grep -q 'IsViewable' || break
    sleep 0.1
  done
}
ROOT_WINDOW=$(xwininfo -root | awk '/Window id:/ {print $4}')

save_as NOMER
for _ in $(seq 50); do [ -s "$SCRATCH/work/NOMER.jpg" ] && break; sleep 0.1; done
[ -f "$SCRATCH/work/NOMER.jpg" ] || fail "no NOMER.jpg after saving: $(ls -A "$SCRATCH/work")"
cmp "$SCRATCH/work/NOMER.jpg" "$SCRATCH/reference.jpg" || fail "the saved file is not the reference encoding"
djpeg -ppm -outfile "$SCRATCH/decoded.ppm" "$SCRATCH/work/NOMER.jpg" || fail "djpeg cannot decode the saved file"
identify -format '%w x %h' "$SCRATCH/decoded.ppm" | grep -qx '385 x 89' || fail "the decoded file is not 385 x 89"
pass "a name typed without extension saved as NOMER.jpg, $(stat -c %s "$SCRATCH/work/NOMER.jpg") bytes, equal to the reference"

visible=$(for id in $(xdotool search --pid "$PROGRAM_PID" --onlyvisible); do
  [ "$(printf '0x%x' "$id")" != "$ROOT_WINDOW" ] && echo "$id"; done)
[ "$visible" = "$MAIN_WINDOW" ] || fail "windows other than the main window are still visible: $visible"
pass "nothing of the dialog stays on screen"

before=$(stat -c %Y.%i "$SCRATCH/work/NOMER.jpg")
save_as NOMER.jpg
for _ in $(seq 50); do [ "$(stat -c %Y.%i "$SCRATCH/work/NOMER.jpg")" != "$before" ] && break; sleep 0.1; done
[ "$(stat -c %Y.%i "$SCRATCH/work/NOMER.jpg")" != "$before" ] || fail "the second save did not replace the file"
cmp "$SCRATCH/work/NOMER.jpg" "$SCRATCH/reference.jpg" || fail "saving twice gave another file"
[ "$(ls -A "$SCRATCH/work")" = "NOMER.jpg" ] || fail "stray files: $(ls -A "$SCRATCH/work")"
pass "saving again replaced the file without a question and gave the same bytes"
