# cmake/fetch-libjpeg-turbo.sh with the system's sources written either way apt reads them: one-line
# (sources.list, as many Debian 12 systems have) and deb822 (sources.list.d/*.sources); with none, nothing is
# fetched, which shows the script read the scratch setup. Each case is a scratch apt setup that APT_CONFIG
# points at; the system's own apt setup and lists are left as they were.
# Usage: fetch_sources.sh FETCH_SCRIPT
set -euo pipefail
fetch=$1
source "$(dirname "$0")/../support/checks.sh"
source "$(dirname "$0")/../../scripts/packages.sh"
scratch=$(mktemp -d /tmp/nomer-fetch-XXXXXX)
trap 'rm -rf "$scratch"' EXIT

read -r mirror codename keyring < <(system_archive | head -n 1) || true
[ -n "${mirror:-}" ] || { echo "SKIP: the machine's apt setup has no binary source to take the mirror from"; exit 77; }
mirror=${DEBIAN_MIRROR:-$mirror}
[ -f "$keyring" ] || keyring=/usr/share/keyrings/debian-archive-keyring.gpg
# What anyone may see of the system's apt setup and lists: apt's download folder (lists/partial) is its own.
system_state() {
  find /etc/apt /var/lib/apt/lists -xdev \( -path /var/lib/apt/lists/partial -o -type d ! -readable \) -prune -o \
    -printf '%p %s %T@\n' | sort | md5sum
}
before=$(system_state)

for format in one-line deb822 none; do
  setup=$scratch/$format
  mkdir -p "$setup/sources.list.d"
  printf 'Dir::Etc::SourceList "%s/sources.list";\nDir::Etc::SourceParts "%s/sources.list.d";\n' "$setup" "$setup" \
    >"$setup/apt.conf"
  case $format in
  one-line)
    printf '# the archive\ndeb [signed-by=%s] %s %s main\n' "$keyring" "$mirror" "$codename" >"$setup/sources.list" ;;
  deb822)
    printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n' "$mirror" "$codename" "$keyring" \
      >"$setup/sources.list.d/debian.sources" ;;
  esac
  status=0
  APT_CONFIG=$setup/apt.conf bash "$fetch" "$setup/libjpeg-turbo" >"$setup/fetch.log" 2>&1 || status=$?
  if [ "$format" = none ]; then
    [ "$status" != 0 ] || fail "fetching with no sources succeeded: the system's were used"
    pass "no sources: nothing fetched"
    continue
  fi
  if [ "$status" != 0 ] && grep -q '\.dsc.*404\|404.*\.dsc' "$setup/fetch.log"; then
    # The index lists the source package but the mirror does not serve it: nothing the script can mend.
    echo "SKIP: the mirror lists libjpeg-turbo's source package for $codename but serves no .dsc (404)"
    exit 77
  fi
  [ "$status" = 0 ] || fail "fetching with $format sources failed: $(cat "$setup/fetch.log")"
  [ "$(dpkg-parsechangelog -l "$setup/libjpeg-turbo/debian/changelog" -S Source 2>/dev/null)" = libjpeg-turbo ] ||
    fail "fetching with $format sources unpacked no libjpeg-turbo"
  pass "$format sources: libjpeg-turbo $(dpkg-parsechangelog -l "$setup/libjpeg-turbo/debian/changelog" -S Version)"
done
[ "$(system_state)" = "$before" ] || fail "the system's apt setup or lists changed"
pass "the system's apt setup and lists are as they were"
