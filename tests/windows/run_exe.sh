# Runs one Windows test program under Wine, without a display, in a private prefix.
# Usage: run_exe.sh TEMPLATE PROGRAM.exe [ARGUMENT...]
source "$(dirname "$0")/wine.sh" "$1"
trap wine_cleanup EXIT
shift
export DISPLAY=
"$WINE" "$@"
