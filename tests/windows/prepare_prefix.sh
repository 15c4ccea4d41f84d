# Prepares the Wine prefix every Windows test copies: made once per build folder and user (a fresh one takes
# seconds), in TEMPLATES/user-<uid>. Wine makes a prefix only in a folder its runner owns: it is made in one
# of the runner's own and copied into place.
# Usage: prepare_prefix.sh TEMPLATES
set -euo pipefail
source "$(dirname "$0")/wine_loader.sh"
template=$(wine_template "$1")
[ -f "$template/.prepared" ] && exit 0
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
work=$(mktemp -d /tmp/nomer-wine-prefix-XXXXXX)
export WINEPREFIX=$work/prefix
# Whatever happens, no server left running and nothing of it or of the work left behind.
trap 'set +e; wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; drop_server_folder "$WINEPREFIX"; rm -rf "$work"' EXIT
"$WINE" wineboot --init >/dev/null 2>&1 || true
wineserver -w
[ -d "$WINEPREFIX/drive_c" ] || { echo "FAIL: Wine made no prefix" >&2; exit 1; }
# Wine's own Tahoma and Marlett: without them typing Cyrillic into the file dialog crashes inside Wine.
cp /usr/share/wine/fonts/tahoma*.ttf /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
# A crash ends the process instead of waiting behind a dialog.
"$WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
wineserver -w
drop_server_folder "$WINEPREFIX"
rm -rf "$template"
mkdir -p "$(dirname "$template")"
cp -R --preserve=mode,timestamps,links "$WINEPREFIX" "$template"
touch "$template/.prepared"
