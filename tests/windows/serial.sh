# The serial number on Windows: Wine's drive C: with a known serial gives exactly that text.
# Usage: serial.sh TEMPLATE serial_text.exe
source "$(dirname "$0")/wine.sh" "$1"
trap wine_cleanup EXIT
program=$2
export DISPLAY=
failures=0
# (Wine takes a serial of 0 for "none" and reports its own default, so 0 is left to the unit tests.)
for serial in 1234ABCD 0ABC0DEF 00000001 0001FFFF FFFFFFFF E82C3301; do
  set_drive_c_serial "$serial"
  shown=$("$WINE" "$program" 2>/dev/null | tr -d '\r')
  if [ "$shown" = "$serial" ]; then
    pass "Wine's drive C: with serial $serial shows $shown"
  else
    echo "FAIL: Wine's drive C: with serial $serial shows '$shown'" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || fail "$failures of the serial numbers were shown wrong"
