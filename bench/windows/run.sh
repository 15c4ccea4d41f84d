#!/usr/bin/env bash
# Start-up to the first painted frame under Wine, nomer.exe against a minimal Win32 window built the same way,
# on Xvfb with openbox; the Linux build's bench_startup takes turns between the two and reports the ratio.
# usage: bench/windows/run.sh [WINDOWS_BUILD [LINUX_BUILD]]   (defaults: build-windows, build)
set -euo pipefail
cd "$(dirname "$0")/../.."
windows_build=$(realpath "${1:-build-windows}")
linux_build=${2:-build}
[ -x "$linux_build/bench/bench_startup" ] || cmake --build "$linux_build" --target bench_startup
cmake --build "$windows_build" --target nomer bench_minimal_window
bash tests/windows/prepare_prefix.sh "$windows_build/wine-template"

source tests/windows/wine.sh "$windows_build/wine-template"
xvfb= openbox_pid=
finish() {
  [ -z "$openbox_pid" ] || kill "$openbox_pid" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  wine_cleanup
}
trap finish EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WINE_SCRATCH/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$WINE_SCRATCH/display" ] && break; sleep 0.1; done
[ -s "$WINE_SCRATCH/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(cat "$WINE_SCRATCH/display")
openbox --sm-disable >/dev/null 2>&1 &
openbox_pid=$!
# Each program through a launcher of its own: bench_startup runs programs without arguments.
launcher() {
  printf '#!/bin/sh\nexec %s %s\n' "$WINE" "$2" >"$WINE_SCRATCH/$1"
  chmod +x "$WINE_SCRATCH/$1"
}
launcher nomer "$windows_build/win32/nomer.exe"
launcher floor "$windows_build/bench/windows/bench_minimal_window.exe"
# A warm Wine server, as a user has one once any Windows program has run.
"$WINE" wineboot >/dev/null 2>&1 || true
echo "== start-up to first paint under Wine (median of ${RUNS:-15} alternating runs)"
"$linux_build/bench/bench_startup" "${RUNS:-15}" "$WINE_SCRATCH/floor" "$WINE_SCRATCH/nomer" |
  sed -n 1p
echo "(target: ratio <= 1.10)"
