# What every test script shares: failing and passing a check, waiting for a condition, ending processes.
# Sourced by the end-to-end, Windows and install tests and by the benchmarks' scripts.

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }
skip() { echo "SKIP: $*"; exit 77; }

# contains GREP_ARGUMENTS...: a line of standard input matches. All of the input is read: `grep -q` stops at the
# first match, and under pipefail the writer's SIGPIPE then fails the pipeline, found or not.
contains() { [ -n "$(grep "$@")" ]; }

# differing_pixels A B: how many pixels of the two pictures differ, the first number of `compare -metric AE`
# (ImageMagick 7 adds the share in brackets, "0 (0)"; 6 prints "0"). An error is printed whole.
differing_pixels() {
  { compare -metric AE "$1" "$2" null: 2>&1 || true; } | awk 'NR == 1 && NF <= 2 && $1 ~ /^[0-9.e+]+$/ { print $1; exit } 1'
}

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
    kill "$pid" 2>/dev/null || true # one that has ended already is only waited for
    wait "$pid" 2>/dev/null || true
  done
}

# icon_rows WINDOW: the window's 32 x 32 icon (_NET_WM_ICON) as xprop draws it, a row a line and a character a
# pixel: X where xprop draws light, . where dark. xprop 1.2.7 draws each pixel two characters wide, 1.2.5 one.
icon_rows() {
  xprop -id "$1" _NET_WM_ICON | sed -n '/Icon (32 x 32)/,+32p' | tail -n +2 | sed 's/^[[:space:]]*//; s/░/X/g; s/▓/./g' |
    awk 'length($0) == 64 { row = ""; for (i = 1; i <= 64; i += 2) row = row substr($0, i, 1); $0 = row } 1'
}

# designed_icon_rows XPM: the art of the icon file in the same letters.
designed_icon_rows() { grep -o '"[.X]\{32\}"' "$1" | tr -d '"'; }
