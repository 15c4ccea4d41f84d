# Builds the serial number's Windows branch with mingw-w64 and runs it under Wine in a private prefix, where
# the file ".windows-serial" at the root of drive C: sets the volume serial number that Wine reports.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$1

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" >/dev/null

# Debian's wine64 keeps its loader and server in /usr/lib/wine unless the "wine" wrapper package is there too.
export PATH=$PATH:/usr/lib/wine
wine=$(command -v wine64 || command -v wine) || { echo "FAIL: no Wine"; exit 1; }
command -v wineserver >/dev/null || { echo "FAIL: no wineserver"; exit 1; }
scratch=$(mktemp -d /tmp/nomer-wine-XXXXXX)
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
finish() {
  wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap finish EXIT
"$wine" wineboot --init >/dev/null 2>&1 || true
wineserver -w
[ -d "$WINEPREFIX/drive_c" ] || { echo "FAIL: Wine made no prefix"; exit 1; }

failures=0
# (Wine takes a serial of 0 for "none" and reports its own default, so 0 is left to the unit tests.)
for serial in 1234ABCD 0ABC0DEF 00000001 0001FFFF FFFFFFFF E82C3301; do
  printf '%x\n' "0x$serial" >"$WINEPREFIX/drive_c/.windows-serial"
  # Wine's mount manager reads the file when a Wine session starts: end the running one first.
  wineserver -k 2>/dev/null || true
  wineserver -w
  shown=$("$wine" "$build/serial_text.exe" 2>/dev/null | tr -d '\r')
  if [ "$shown" = "$serial" ]; then
    echo "ok: Wine's drive C: with serial $serial shows $shown"
  else
    echo "FAIL: Wine's drive C: with serial $serial shows '$shown'"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || { echo "FAIL: $failures of the serial numbers were shown wrong"; exit 1; }
