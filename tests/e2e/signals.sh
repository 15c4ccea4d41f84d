# Signals from outside, as a logout, a terminal or kill send them: each ends the program by that very signal,
# and one that comes while a save is under way waits until the save is whole and its temporary name gone.
source "$(dirname "$0")/lib.sh"

start_xvfb 1280 1024
STRACE_PID=
# The held program goes on once strace has gone.
trap '[ -z "$STRACE_PID" ] || kill "$STRACE_PID" 2>/dev/null; cleanup' EXIT

# A script's background job ignores the terminal's SIGINT and SIGQUIT; a program started from a terminal does not.
defaults=--default-signal=INT,QUIT
ended_by() {
  local status=0
  wait "$PROGRAM_PID" || status=$?
  PROGRAM_PID=
  [ "$status" = $((128 + $(kill -l "$1"))) ] || fail "after SIG$1 the program ended with status $status"
}

for signal in TERM HUP INT QUIT USR1 USR2 ALRM PIPE PWR STKFLT RTMIN RTMAX; do
  start_program "$defaults"
  kill -s "$signal" "$PROGRAM_PID"
  wait_until 10 program_ended || fail "SIG$signal did not end the program"
  ended_by "$signal"
done
pass "SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGPWR, SIGSTKFLT, SIGRTMIN, SIGRTMAX each end it"

# A signal the program was started to ignore (nohup's SIGHUP) stays ignored, and one it was started with blocked
# stays blocked: the SIGTERM after it ends it.
for started in ignore block; do
  start_program --$started-signal=HUP
  kill -s HUP "$PROGRAM_PID"
  kill -s TERM "$PROGRAM_PID"
  wait_until 10 program_ended || fail "SIGTERM after a SIGHUP to $started did not end the program"
  ended_by TERM
done
pass "a SIGHUP the program was started to ignore or to block is neither taken nor ends it"

command -v strace >/dev/null || skip "strace is missing: a signal during a save is not tried"
serial=$(expected_serial)
"$RENDER_NUMBER" "$SCRATCH/number.ppm" "$serial"
reference_jpeg "$SCRATCH/number.ppm" "$SCRATCH/reference.jpg"
for signal in TERM INT PWR RTMIN+1; do
  printf 'old picture' >"$SCRATCH/work/NOMER.jpg"
  start_program "$defaults"
  click "$BUTTON1_X" "$BUTTON1_Y"
  wait_for_picture "$SCRATCH/number.ppm" || fail "the picture does not show $serial"
  # The window's thread held at the exchange of the new file with the old, longer than the test takes, while the
  # save's temporary name is there. (Qt saves its own settings by rename or renameat, which go on.)
  strace -qq -o /dev/null -p "$PROGRAM_PID" -e inject=renameat2:delay_enter=100000000 2>"$SCRATCH/strace.log" &
  STRACE_PID=$!
  traced() { [ "$(sed -n 's/^TracerPid:\s*//p' "/proc/$PROGRAM_PID/status")" = "$STRACE_PID" ]; }
  wait_until 10 traced || skip "strace cannot trace the program here: $(cat "$SCRATCH/strace.log")"
  save_as NOMER.jpg
  temporary_name() { compgen -G "$SCRATCH/work/.nomer-*" >/dev/null; }
  wait_until 10 temporary_name || fail "no temporary name while the save is held: $(ls -A "$SCRATCH/work")"
  kill -s "$signal" "$PROGRAM_PID"
  kill "$STRACE_PID"
  wait "$STRACE_PID" || true
  STRACE_PID=
  wait_until 10 program_ended || fail "SIG$signal during a save did not end the program"
  ended_by "$signal"
  cmp "$SCRATCH/work/NOMER.jpg" "$SCRATCH/reference.jpg" || fail "SIG$signal during a save: the file is not the new picture"
  [ "$(ls -A "$SCRATCH/work")" = NOMER.jpg ] || fail "SIG$signal during a save left $(ls -A "$SCRATCH/work")"
done
pass "SIGTERM, SIGINT, SIGPWR, SIGRTMIN+1 during a save end the program once the file is whole, nothing else left"
