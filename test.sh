#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite; the exit code is the suite's.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh

install_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

# Release and the Debian package: the core, window, end-to-end, install and formatting tests
# (CMakePresets.json has the settings).
cmake --workflow --preset linux
ctest --preset linux

# The core and window tests once more, built with AddressSanitizer and UndefinedBehaviorSanitizer.
cmake --workflow --preset linux-sanitize
ctest --preset linux-sanitize

# The Windows program, cross-compiled with mingw-w64 (the zip and the MSI included), and its tests under Wine.
cmake --workflow --preset windows
ctest --preset windows
