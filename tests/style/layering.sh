# Dependencies point down (app -> ui -> core, win32 -> core), within the core no two parts include each other,
# however indirectly (a header and its source are one part), and each system's parts of the core stay its own:
# the portable core names no system and no window; a platform folder is reached only by the code built for that
# system, and from it the Windows window takes only the two headers it shares (UTF-16 text, handles).
# Tests may reach anything. Usage: layering.sh SOURCE_FOLDER
set -euo pipefail
cd "$1"
source tests/support/checks.sh

# includes FILES...: the quoted and bracketed includes of the files, as "FILE: HEADER".
includes() { grep -H -o '^#include [<"][^>"]*[>"]' "$@" | sed 's/#include [<"]//; s/[>"]$//'; }
# refuse WHAT PATTERN FILES...: fails when any of the files includes a header matching PATTERN.
refuse() {
  local what=$1 pattern=$2 found
  shift 2
  found=$(includes "$@" | grep -E ":($pattern)$" || true)
  [ -z "$found" ] || fail "$what: $found"
}

portable=(core/*.h core/*.cpp)
refuse "the portable core includes a window or a system's part" '(ui|app|win32|core/linux|core/windows)/.*' "${portable[@]}"
refuse "the portable core includes a system's own header" 'windows\.h|unistd\.h|fcntl\.h|(sys|linux)/.*' "${portable[@]}"
refuse "Linux's part includes another system's or a window" '(ui|app|win32|core/windows)/.*' core/linux/*
refuse "Windows' part includes another system's or a window" '(ui|app|win32|core/linux)/.*' core/windows/*
refuse "the Qt window includes the entry or a system's part" '(app|win32|core/linux|core/windows)/.*' ui/*.h ui/*.cpp
refuse "the entry includes a system's part" '(win32|core/linux|core/windows)/.*' app/*.h app/*.cpp
refuse "the Win32 window includes the Qt window or a private part" \
  '(ui|app|core/linux)/.*|core/windows/(WinFileCalls|WinSavePath)\.h' win32/*.h win32/*.cpp

# A loop of parts that include each other has no layer below the other: tsort names it.
loops=$(includes core/*.h core/*.cpp core/linux/* core/windows/* | grep -E ':core/' | sed -E 's/\.(h|cpp)(:|$)/\2/g; s/:/ /' |
  awk '$1 != $2' | tsort 2>&1 >/dev/null || true)
[ -z "$loops" ] || fail "parts of the core include each other: $(echo "$loops" | sed -n 's/^tsort: //p' | grep -v 'input contains' | xargs)"
pass "dependencies point down; no parts of the core include each other; each system's parts are its own"
