# Saving under a file-size limit, as `(ulimit -f 1; nomer)` starts the program: the error box says why,
# nothing is left in the folder, and the program runs on.
source "$(dirname "$0")/lib.sh"

start_xvfb 1280 1024
# prlimit sets the limit (1 KiB, as ulimit -f 1) on the program alone, not on this script's screenshots.
start_program prlimit --fsize=1024

ROOT_WINDOW=$(xwininfo -root | awk '/Window id:/ {print $4}')

save_as NOMER_C.JPG
box=
for _ in $(seq 50); do
  for id in $(xdotool search --pid "$PROGRAM_PID" --onlyvisible 2>/dev/null); do
    [ "$id" != "$WINDOW" ] && [ "$(printf '0x%x' "$id")" != "$ROOT_WINDOW" ] && box=$id
  done
  [ -n "$box" ] && break
  kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended while saving: $(cat "$SCRATCH/program.log")"
  sleep 0.1
done
[ -n "$box" ] || fail "no error box appeared: $(ls -A "$SCRATCH/work")"
# The error box: captioned with the program's name, as the application-wide error box is.
xprop -id "$box" -notype _NET_WM_NAME | grep -qx '_NET_WM_NAME = "nomer"' || fail "another window appeared: $(xprop -id "$box" _NET_WM_NAME)"
[ -z "$(ls -A "$SCRATCH/work")" ] || fail "the failed save left files: $(ls -A "$SCRATCH/work")"
pass "the save under a 1 KiB limit shows an error box and leaves nothing behind"

xdotool windowfocus --sync "$box"
xdotool key Return
for _ in $(seq 50); do
  xwininfo -id "$box" 2>/dev/null | grep -q 'IsViewable' || break
  sleep 0.1
done
xwininfo -id "$box" 2>/dev/null | grep -q 'IsViewable' && fail "the error box did not close"

serial=$(expected_serial)
"$RENDER_NUMBER" "$SCRATCH/number.ppm" "$serial"
click 196 116
wait_for_picture "$SCRATCH/number.ppm" || fail "the window does not answer after the error box"
kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program is gone"
pass "the program runs on: the first button still shows $serial"
