#!/usr/bin/env bash
# Installs what is missing, builds a Release build in build/, and starts the program.
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")"
source scripts/packages.sh

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "nomer needs a graphical display: no DISPLAY or WAYLAND_DISPLAY is set." >&2
  exit 1
fi
install_packages "${BUILD_PACKAGES[@]}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DNOMER_BENCHMARKS=OFF >/dev/null
cmake --build build --target nomer
# Started where it was called from: the save dialog opens there, not in the checkout.
program=$PWD/build/app/nomer
cd "$caller"
exec "$program"
