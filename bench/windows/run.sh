#!/usr/bin/env bash
# Start-up to the first painted frame under Wine, on Xvfb with openbox: nomer.exe against two floors built the
# same way, a minimal Win32 window (target: ratio <= 1.10) and the same window making the program's one-pixel
# fitting steps from the designed outer size (target: ratio <= 1.03). The Linux build's bench_startup takes
# turns between a floor and the program and reports the ratio.
# usage: bench/windows/run.sh [WINDOWS_BUILD [LINUX_BUILD]]   (defaults: build-windows, build)
set -euo pipefail
cd "$(dirname "$0")/../.."
windows_build=$(realpath "${1:-build-windows}")
linux_build=${2:-build}
[ -x "$linux_build/bench/bench_startup" ] || cmake --build "$linux_build" --target bench_startup
cmake --build "$windows_build" --target nomer bench_minimal_window
bash tests/windows/prepare_prefix.sh "$windows_build/wine-template"

source tests/windows/wine.sh "$windows_build/wine-template"
# The X server and openbox as the end-to-end tests start theirs.
SCRATCH=$WINE_SCRATCH
source tests/e2e/xserver.sh
finish() {
  stop_helpers
  stop_xvfb
  wine_cleanup
}
trap finish EXIT
start_xvfb 1280 1024
# A resource database on the root window, as desktop sessions have: without one, Xlib reads ~/.Xdefaults
# again on every font Wine selects, which a user's session never does.
xprop -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t96\n*customization:\t-color\n')"
start_openbox
# Each program through a launcher of its own: bench_startup runs programs without arguments.
launcher() {
  local name=$1
  shift
  printf '#!/bin/sh\nexec %s %s\n' "$WINE" "$*" >"$WINE_SCRATCH/$name"
  chmod +x "$WINE_SCRATCH/$name"
}
launcher nomer "$windows_build/win32/nomer.exe"
launcher floor "$windows_build/bench/windows/bench_minimal_window.exe"
launcher stepping_floor "$windows_build/bench/windows/bench_minimal_window.exe" --fit-steps
# A warm Wine server, as a user has one once any Windows program has run.
"$WINE" wineboot >/dev/null 2>&1 || true
echo "== start-up to first paint under Wine (median of ${RUNS:-15} alternating runs)"
echo -n "against the minimal window: "
"$linux_build/bench/bench_startup" "${RUNS:-15}" "$WINE_SCRATCH/floor" "$WINE_SCRATCH/nomer" | sed -n 1p
echo "(target: ratio <= 1.10)"
echo -n "against the minimal window making the same fitting steps: "
"$linux_build/bench/bench_startup" "${RUNS:-15}" "$WINE_SCRATCH/stepping_floor" "$WINE_SCRATCH/nomer" | sed -n 1p
echo "(target: ratio <= 1.03)"
