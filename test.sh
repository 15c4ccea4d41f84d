#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite; the exit code is the suite's.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh

install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DNOMER_BENCHMARKS=ON
cmake --build build
ctest --test-dir build --output-on-failure

# The core and window tests once more, built with AddressSanitizer and UndefinedBehaviorSanitizer.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DNOMER_SANITIZE=ON
cmake --build build-sanitize --target core_tests window_tests high_density_tests
ctest --test-dir build-sanitize -L '^(core|window)$' --output-on-failure

# The Windows program, cross-compiled with mingw-w64 (the zip included), and its tests under Wine.
cmake --workflow --preset windows
ctest --preset windows
