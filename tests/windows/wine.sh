# Shared by the Windows tests: Wine in a private prefix of our own, made from a prepared template.
# Usage: source wine.sh TEMPLATES   (the runner's template there is made by prepare_prefix.sh)
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/wine_loader.sh"
WINE_TEMPLATE=$(wine_template "$1")
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINE_SCRATCH=$(mktemp -d /tmp/nomer-wine-XXXXXX)
export WINEPREFIX=$WINE_SCRATCH/prefix

wine_cleanup() {
  set +e
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  drop_server_folder "$WINEPREFIX"
  rm -rf "$WINE_SCRATCH"
  return 0
}

source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

[ -f "$WINE_TEMPLATE/system.reg" ] || fail "no prepared Wine prefix in $WINE_TEMPLATE"
cp -R --preserve=mode,timestamps,links "$WINE_TEMPLATE" "$WINEPREFIX"

# set_drive_c_serial HEX: drive C:'s serial as Wine reports it, read when the Wine server starts.
set_drive_c_serial() {
  printf '%x\n' "0x$1" >"$WINEPREFIX/drive_c/.windows-serial"
  wineserver -k 2>/dev/null || true
  wineserver -w
}
