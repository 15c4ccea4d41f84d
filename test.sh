#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite. Every stage runs even when an earlier one failed
# (a stage that needs a failed build is reported as not run), and the end names each failed stage; the exit
# code is non-zero when any failed. A stage whose packages this release or architecture lacks is not run, and
# the end says which packages; that alone is no failure.
# Any user with sudo may run it, or root; the build folders are the runner's own.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh

# Files another user left in the build folders can't be rebuilt by this one (nor should root's run leave its
# files in a user's folders): one checkout is built by one user at a time.
build_folders=()
for folder in build build-sanitize build-windows; do [ -e "$folder" ] && build_folders+=("$folder"); done
if [ ${#build_folders[@]} -gt 0 ]; then
  foreign=$(find "${build_folders[@]}" ! -user "$(id -u)" -print -quit 2>/dev/null || true)
  if [ -n "$foreign" ]; then
    echo "$foreign belongs to $(stat -c %U "$foreign"), not to $(id -un): remove the build folders first" \
      "(sudo rm -rf ${build_folders[*]}) or run ./test.sh as $(stat -c %U "$foreign")." >&2
    exit 1
  fi
fi

# The Windows program is tested under Wine on amd64 only.
windows=()
[ "$(dpkg --print-architecture)" = amd64 ] && windows=("${WINDOWS_PACKAGES[@]}" "${WINE_PACKAGES[@]}")
install_packages --available "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${windows[@]}"

failed=()
not_run=()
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
  if [[ " ${not_run[*]} " == *" $1 "* ]]; then
    not_run+=("$2 (as $1)")
    return 0
  fi
  stage "$2" "${@:3}" || true
}
# needs NAME PACKAGE...: whether the packages a stage needs are installed; if not, the stage is not run.
needs() {
  local lacking
  lacking=$(not_installed "${@:2}" | tr '\n' ' ')
  [ -z "$lacking" ] && return 0
  echo "== $1: not run, no package ${lacking% }"
  not_run+=("$1 (no package ${lacking% } on this system)")
  return 1
}

# Release and the Debian package: the core, window, end-to-end, install and formatting tests
# (CMakePresets.json has the settings). The package is a stage of its own, so a failed package build still
# lets the other tests run; its build runs no tests here (nocheck), as linux-tests runs them all.
linux_build() { cmake --preset linux && cmake --build --preset linux; }
if needs linux-build "${BUILD_PACKAGES[@]}" libgtest-dev libbenchmark-dev; then stage linux-build linux_build || true; fi
if needs debian-package "${PACKAGE_PACKAGES[@]}"; then
  tests_after linux-build debian-package env DEB_BUILD_OPTIONS=nocheck cmake --build --preset linux-package
fi
tests_after linux-build linux-tests ctest --preset linux
# The core and window tests once more, built with AddressSanitizer and UndefinedBehaviorSanitizer.
if needs sanitize-build "${BUILD_PACKAGES[@]}" libgtest-dev; then
  stage sanitize-build cmake --workflow --preset linux-sanitize || true
fi
tests_after sanitize-build sanitize-tests ctest --preset linux-sanitize
# The Windows program, cross-compiled with mingw-w64 (the zip and the MSI included), and its tests under Wine.
if [ "$(dpkg --print-architecture)" != amd64 ]; then
  echo "== windows-build, windows-tests: not run, Wine runs the x86-64 program on amd64 only"
  not_run+=("windows-build, windows-tests (Wine runs the x86-64 program on amd64 only, not on $(dpkg --print-architecture))")
else
  if needs windows-build "${WINDOWS_PACKAGES[@]}"; then stage windows-build cmake --workflow --preset windows || true; fi
  if needs windows-tests "${WINE_PACKAGES[@]}"; then tests_after windows-build windows-tests ctest --preset windows; fi
fi

if [ ${#not_run[@]} -gt 0 ]; then
  echo "Not run, for want of what this system lacks:"
  printf '  %s\n' "${not_run[@]}"
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed stages:" >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "Every stage that could run passed."
