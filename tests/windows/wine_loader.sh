# Debian's 64-bit Wine as the Windows tests run it: WINE is its loader, its wineserver comes first on PATH, and
# the locale is one whose character set holds every file name. Sourced by prepare_prefix.sh and wine.sh.

# The wine64 package of Debian 12 and 13 keeps its loader as /usr/lib/wine/wine64 (not on PATH); Wine 10's
# (Debian unstable) keeps it as wine in the multiarch library folder. Each beside its wineserver.
WINE=
for loader in /usr/lib/wine/wine64 /usr/lib/x86_64-linux-gnu/wine/wine; do
  if [ -x "$loader" ] && [ -x "$(dirname "$loader")/wineserver" ]; then
    WINE=$loader
    break
  fi
done
[ -n "$WINE" ] || { echo "FAIL: no 64-bit Wine (Debian's wine64 package) is installed" >&2; exit 1; }
export PATH=$(dirname "$WINE"):$PATH
# Wine turns Windows file names into the locale's character set: in the C locale a name such as НОМЕР.jpg
# cannot be written. C.UTF-8 is on every Debian system; messages stay untranslated whatever the user's.
export LC_ALL=C.UTF-8
unset LANGUAGE

# wine_template TEMPLATES: the runner's own prepared prefix among those of a build folder. A prefix is its
# user's: Wine runs only in one the runner owns, and its profile (C:\users\<name>, with links into that user's
# home) is the user's who made it.
wine_template() { echo "$1/user-$(id -u)"; }

# drop_server_folder PREFIX: Debian's wineserver keeps its socket in a folder of its own under TMPDIR, whose name
# it records in the prefix's file "wineserver" (readable by its owner only). Once the server has ended both
# go: a copy of the prefix would otherwise send its server to that folder, which may be another user's.
drop_server_folder() {
  local name
  [ -e "$1/wineserver" ] || return 0
  name=$(cat "$1/wineserver" 2>/dev/null) || name=
  if [[ $name == wine-* && $name != */* ]] && [ -O "${TMPDIR:-/tmp}/$name" ]; then rm -rf "${TMPDIR:-/tmp}/${name:?}"; fi
  rm -f "$1/wineserver"
}
