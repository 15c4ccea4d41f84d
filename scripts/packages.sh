# The Debian packages the program needs, and functions that install the missing ones.
# Sourced by run.sh, test.sh and scripts/test-in-debian.sh.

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
  appstream-compose mutter kwin-x11 kwin-style-breeze dbus at-spi2-core python3-pyatspi qt6-gtk-platformtheme)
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

# debian_mirror: the Debian archive this system installs from, as its apt sources name it (deb822 *.sources
# or one-line lists, the entry for this release's own suite), or DEBIAN_MIRROR where that is set.
debian_mirror() {
  if [ -n "${DEBIAN_MIRROR:-}" ]; then
    echo "$DEBIAN_MIRROR"
    return 0
  fi
  local codename source_list source_parts file found
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  eval "$(apt-config shell source_list Dir::Etc::SourceList/f source_parts Dir::Etc::SourceParts/d)"
  found=$(
    for file in "${source_parts%/}"/*.sources; do
      [ -f "$file" ] || continue
      awk -v suite="$codename" '
        function flush() {
          if ((" " types " ") ~ / deb / && (" " suites " ") ~ (" " suite " ")) { split(uris, uri, " "); print uri[1] }
          types = suites = uris = ""
        }
        /^[[:space:]]*$/ { flush(); next }
        /^#/ { next }
        { field = tolower($1); $1 = "" }
        field == "types:" { types = $0 }
        field == "uris:" { uris = $0 }
        field == "suites:" { suites = $0 }
        END { flush() }' "$file"
    done
    for file in "$source_list" "${source_parts%/}"/*.list; do
      [ -f "$file" ] || continue
      awk -v suite="$codename" '$1 == "deb" {
        i = 2
        if ($i ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ }
        if ($(i + 1) == suite) print $i
      }' "$file"
    done
  )
  found=${found%%$'\n'*}
  if [ -z "$found" ]; then
    echo "No Debian archive for '$codename' in this system's apt sources: set DEBIAN_MIRROR to one." >&2
    return 1
  fi
  echo "$found"
}
