# What every test script shares: failing and passing a check, waiting for a condition, ending processes.
# Sourced by the end-to-end, Windows and install tests and by the benchmarks' scripts.

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

# wait_until SECONDS COMMAND...: runs COMMAND every tenth of a second until it succeeds; fails after SECONDS.
wait_until() {
  local limit=$1 deadline
  shift
  deadline=$((${EPOCHREALTIME/./} + limit * 1000000))
  until "$@"; do
    [ "${EPOCHREALTIME/./}" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# stop_processes PID...: each one ended and waited for.
stop_processes() {
  local pid
  for pid in "$@"; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null || true
  done
}
