#!/usr/bin/env bash
# Two clean Windows builds of one commit (HEAD, or the folder as it is outside git), in two fresh folders,
# must give the same nomer.exe byte for byte. Takes a few minutes (each build fetches and builds
# libjpeg-turbo); not part of ./test.sh.
# Usage: tests/windows/reproducible.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
scratch=$(mktemp -d /tmp/nomer-reproducible-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/source"
if git rev-parse --verify -q HEAD >/dev/null 2>&1; then
  git archive HEAD | tar -x -C "$scratch/source"
else
  cp -a CMakeLists.txt CMakePresets.json LICENSE THIRD-PARTY-NOTICES app bench cmake core debian resources scripts tests \
    ui win32 "$scratch/source"
fi
for build in first second; do
  cmake -S "$scratch/source" --preset windows -B "$scratch/$build" -DBUILD_TESTING=OFF -DNOMER_BENCHMARKS=OFF \
    >"$scratch/$build.log" 2>&1 &&
    cmake --build "$scratch/$build" --target nomer >>"$scratch/$build.log" 2>&1 ||
    { cat "$scratch/$build.log" >&2; echo "FAIL: the $build build failed" >&2; exit 1; }
done
if cmp "$scratch/first/win32/nomer.exe" "$scratch/second/win32/nomer.exe"; then
  echo "ok: two clean builds give the same nomer.exe ($(stat -c %s "$scratch/first/win32/nomer.exe") bytes," \
    "sha256 $(sha256sum <"$scratch/first/win32/nomer.exe" | cut -c1-16)…)"
else
  echo "FAIL: two clean builds differ" >&2
  exit 1
fi
