# Prepares the Wine prefix every Windows test copies: made once per build folder and user (a fresh one takes
# seconds), in TEMPLATES/user-<uid>.
# Usage: prepare_prefix.sh TEMPLATES
set -euo pipefail
source "$(dirname "$0")/wine_loader.sh"
template=$(wine_template "$1")
[ -f "$template/.prepared" ] && exit 0
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
rm -rf "$template"
mkdir -p "$(dirname "$template")"
export WINEPREFIX=$template
# Whatever happens, no server left running, and none of its folder left in the template or under TMPDIR.
trap 'set +e; wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; drop_server_folder "$template"' EXIT
"$WINE" wineboot --init >/dev/null 2>&1 || true
wineserver -w
[ -d "$template/drive_c" ] || { echo "FAIL: Wine made no prefix" >&2; exit 1; }
# Wine's own Tahoma and Marlett: without them typing Cyrillic into the file dialog crashes inside Wine.
cp /usr/share/wine/fonts/tahoma*.ttf /usr/share/wine/fonts/marlett.ttf "$template/drive_c/windows/Fonts/"
# A crash ends the process instead of waiting behind a dialog.
"$WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
wineserver -w
touch "$template/.prepared"
