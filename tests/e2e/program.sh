# The program's life: started in a scratch folder as a user starts it, its windows, its end.
# Needs NOMER, SCRATCH, ROOT_WINDOW (xserver.sh) and tests/support/checks.sh.

PROGRAM_PID=

# program_windows: the program's visible windows, the root window left out (xdotool can list it).
program_windows() {
  local id
  for id in $(xdotool search --pid "$PROGRAM_PID" --onlyvisible 2>/dev/null); do
    [ "$(printf '0x%x' "$id")" != "$ROOT_WINDOW" ] && echo "$id"
  done
  return 0
}

# start_program [ENV=VALUE...] [-- ARGUMENT...]: the program in a scratch folder, so nothing is written into the
# checkout. Sets WINDOW to its visible top-level window on $DISPLAY.
start_program() {
  local settings=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    settings+=("$1")
    shift
  done
  [ $# -eq 0 ] || shift
  (cd "$SCRATCH/work" && exec env "${settings[@]}" "$NOMER" "$@") >"$SCRATCH/program.log" 2>&1 &
  PROGRAM_PID=$!
  WINDOW=
  wait_until 10 main_window_shown || fail "the program showed no window: $(cat "$SCRATCH/program.log")"
}
main_window_shown() {
  WINDOW=$(program_windows | head -n 1)
  [ -n "$WINDOW" ]
}

program_ended() { ! kill -0 "$PROGRAM_PID" 2>/dev/null; }

stop_program() {
  [ -n "$PROGRAM_PID" ] || return 0
  kill "$PROGRAM_PID" 2>/dev/null
  wait "$PROGRAM_PID" 2>/dev/null || true
  PROGRAM_PID=
}
