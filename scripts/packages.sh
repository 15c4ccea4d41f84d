# The Debian packages the program needs, and functions that install the missing ones.
# Sourced by run.sh, test.sh, scripts/test-in-debian.sh and the fetch test.

BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libfreetype-dev
  libfontconfig-dev fontconfig fonts-liberation2 fonts-dejavu-core libjpeg62-turbo-dev libblkid-dev
  libudev-dev libxcb1-dev libx11-dev)
# The Debian package, built with dpkg-buildpackage (which needs build-essential) and debhelper.
PACKAGE_PACKAGES=(build-essential debhelper dpkg-dev)
# The Linux tests and benchmarks. Where a release or an architecture has no such package, the tests that need
# it skip and say so (fusefat, for one, is built for few architectures).
TEST_PACKAGES=(libgtest-dev libbenchmark-dev clang-format libjpeg-turbo-progs xvfb xdotool x11-utils imagemagick
  dosfstools exfatprogs ntfs-3g e2fsprogs btrfs-progs xfsprogs exfat-fuse fusefat bindfs acl util-linux coreutils
  python3 libx11-6 libx11-dev desktop-file-utils openbox weston qt6-wayland appstream mount strace lintian man-db
  appstream-compose mutter kwin-x11 kwin-style-breeze dbus at-spi2-core python3-pyatspi qt6-gtk-platformtheme iproute2
  xdg-desktop-portal xdg-desktop-portal-gtk qt6-xdgdesktopportal-platformtheme python3-dbus python3-gi
  orca speech-dispatcher kwin-wayland mutter-dev-bin pipewire wireplumber)
# The Windows program: mingw-w64, NASM and dpkg-source for libjpeg-turbo, GoogleTest's source, wixl for the MSI.
WINDOWS_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix nasm dpkg-dev libgtest-dev wixl msitools)
# Its tests under Wine, with unzip for the zip. "a|b" takes the first the release has: wine64 until Debian 13,
# wine alone after it.
WINE_PACKAGES=('wine64|wine' fonts-wine unzip xvfb openbox)

# installed NAME: whether the package (or one of "a|b") is installed.
installed() {
  local alternative
  for alternative in ${1//|/ }; do
    [ "$(dpkg-query -W -f='${Status}' "$alternative" 2>/dev/null)" = "install ok installed" ] && return 0
  done
  return 1
}

# not_installed NAME...: prints those of the packages that are not installed, one a line.
not_installed() {
  local package
  for package in "$@"; do installed "$package" || echo "$package"; done
}

# install_packages [--available] NAME...: installs those not installed yet, as root or through sudo; does
# nothing when all are there. Without --available a package the system's archive lacks stops it (apt-get's
# error); with it, those are named and left out, and the rest installed.
install_packages() {
  local available_only=false
  [ "${1:-}" = --available ] && { available_only=true; shift; }
  local missing=() chosen=() lacking=() package alternative candidate
  # Each once, though several lists name it.
  mapfile -t missing < <(not_installed "$@" | awk '!seen[$0]++')
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "These packages are missing and there is no sudo: ${missing[*]}" >&2; return 1; }
    sudo=(sudo)
  fi
  echo "Installing missing packages: ${missing[*]}"
  "${sudo[@]}" apt-get update -q
  for package in "${missing[@]}"; do
    candidate=
    for alternative in ${package//|/ }; do
      if [ -n "$(apt-cache policy "$alternative" 2>/dev/null | sed -n 's/^ *Candidate: *\([^(]\)/\1/p')" ]; then
        candidate=$alternative
        break
      fi
    done
    if [ -n "$candidate" ]; then
      chosen+=("$candidate")
    elif $available_only; then
      lacking+=("$package")
    else
      chosen+=("${package%%|*}")
    fi
  done
  if [ ${#lacking[@]} -gt 0 ]; then
    echo "This system's archive has no package ${lacking[*]} ($(. /etc/os-release && echo "${PRETTY_NAME:-$ID}"), $(dpkg --print-architecture)): what needs it is not run."
  fi
  [ ${#chosen[@]} -eq 0 ] && return 0
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${chosen[@]}"
}

# The archive the machine itself uses: the first binary source apt reads (one-line files first, as apt does),
# as "URI SUITE KEYRING" (KEYRING - where the source names no keyring file).
system_archive() (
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
)

# debian_mirror: the Debian archive this system installs from, or DEBIAN_MIRROR where that is set.
debian_mirror() {
  if [ -n "${DEBIAN_MIRROR:-}" ]; then
    echo "$DEBIAN_MIRROR"
    return 0
  fi
  local mirror _
  read -r mirror _ < <(system_archive) || true
  if [ -z "${mirror:-}" ]; then
    echo "No binary source in this system's apt setup to take the mirror from: set DEBIAN_MIRROR to one." >&2
    return 1
  fi
  echo "$mirror"
}
