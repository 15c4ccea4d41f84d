#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite. Every stage runs even when an earlier one failed
# (a stage that needs a failed build is reported as not run), and the end names each failed stage; the exit
# code is non-zero when any failed.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh

install_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

failed=()
# stage NAME COMMAND...: runs the command, remembering NAME when it fails.
stage() {
  echo "== $1"
  "${@:2}" || { failed+=("$1"); return 1; }
}
# tests_after BUILD_STAGE NAME COMMAND...: a test stage, run only once its build stage has passed.
tests_after() {
  if [[ " ${failed[*]} " == *" $1 "* ]]; then
    failed+=("$2 (not run: $1 failed)")
    return 0
  fi
  stage "$2" "${@:3}" || true
}

# Release and the Debian package: the core, window, end-to-end, install and formatting tests
# (CMakePresets.json has the settings). The package is a stage of its own, so a failed package build still
# lets the other tests run.
linux_build() { cmake --preset linux && cmake --build --preset linux; }
stage linux-build linux_build || true
tests_after linux-build debian-package cmake --build --preset linux-package
tests_after linux-build linux-tests ctest --preset linux
# The core and window tests once more, built with AddressSanitizer and UndefinedBehaviorSanitizer.
stage sanitize-build cmake --workflow --preset linux-sanitize || true
tests_after sanitize-build sanitize-tests ctest --preset linux-sanitize
# The Windows program, cross-compiled with mingw-w64 (the zip and the MSI included), and its tests under Wine.
stage windows-build cmake --workflow --preset windows || true
tests_after windows-build windows-tests ctest --preset windows

if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed stages:" >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "Every stage passed."
