# cmake/fetch-libjpeg-turbo.sh with the system's sources written either way apt reads them: one-line
# (sources.list, as many Debian 12 systems have) and deb822 (sources.list.d/*.sources); with none, nothing is
# fetched, which shows the script read the scratch setup. Each case is a scratch apt setup that APT_CONFIG
# points at; the system's own apt setup and lists are left as they were.
# Usage: fetch_sources.sh FETCH_SCRIPT
set -euo pipefail
fetch=$1
source "$(dirname "$0")/../support/checks.sh"
scratch=$(mktemp -d /tmp/nomer-fetch-XXXXXX)
trap 'rm -rf "$scratch"' EXIT

# The archive the machine itself uses: the first binary source apt reads (one-line files first, as apt does),
# as "URI SUITE KEYRING" (KEYRING - where the source names no keyring file).
system_archive() {
  local source_list source_parts file
  eval "$(apt-config shell source_list Dir::Etc::SourceList/f source_parts Dir::Etc::SourceParts/d)"
  shopt -s nullglob
  for file in "$source_list" "${source_parts%/}"/*.list; do
    if [ -f "$file" ]; then cat "$file"; fi
  done | awk '$1 == "deb" {
    i = 2; options = ""
    if ($2 ~ /^\[/) while (i <= NF) { options = options " " $i; if ($(i++) ~ /\]$/) break }
    key = "-"; if (match(options, /signed-by=[^] ]+/)) key = substr(options, RSTART + 10, RLENGTH - 10)
    print $i, $(i + 1), key; exit }'
  for file in "${source_parts%/}"/*.sources; do
    cat "$file"
    echo
  done | awk '
    function stanza_end() {
      if (types ~ /(^| )deb( |$)/ && tolower(enabled) != "no" && uris != "" && suites != "") {
        split(uris, uri, " "); split(suites, suite, " ")
        print uri[1], suite[1], (key ~ /^\//) ? key : "-"; found = 1; exit
      }
      types = uris = suites = key = enabled = ""
    }
    /^#/ { next }
    /^[[:space:]]*$/ { stanza_end(); next }
    /^[^[:space:]]/ {
      name = tolower($1); sub(/:.*/, "", name); value = $0; sub(/^[^:]*:[[:space:]]*/, "", value)
      if (name == "types") types = value; else if (name == "uris") uris = value; else if (name == "suites") suites = value
      else if (name == "signed-by") key = value; else if (name == "enabled") enabled = value
    }
    END { if (!found) stanza_end() }'
}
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
