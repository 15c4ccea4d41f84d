# The Debian packages the program needs, and a function that installs the missing ones.
# Sourced by run.sh and test.sh.

BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libfreetype-dev
  libfontconfig-dev fontconfig fonts-liberation2 fonts-dejavu-core libjpeg62-turbo-dev libblkid-dev
  libudev-dev libxcb1-dev libx11-dev)
# Making the packages: the Debian package with dpkg-buildpackage (which needs build-essential) and debhelper,
# the Windows installer with wixl (and msitools).
PACKAGE_PACKAGES=(build-essential debhelper wixl msitools)
TEST_PACKAGES=(libgtest-dev clang-format libjpeg-turbo-progs xvfb xdotool x11-utils imagemagick dosfstools exfatprogs
  ntfs-3g e2fsprogs btrfs-progs xfsprogs exfat-fuse fusefat bindfs acl util-linux coreutils python3 libx11-6 g++-mingw-w64-x86-64-posix wine64
  libbenchmark-dev libx11-dev desktop-file-utils dpkg-dev nasm fonts-wine openbox weston qt6-wayland appstream
  mount strace lintian man-db unzip appstream-compose mutter kwin-x11 kwin-style-breeze dbus at-spi2-core
  python3-pyatspi qt6-gtk-platformtheme)

# install_packages NAME...: installs those not installed yet, as root or through sudo; does nothing when all are there.
install_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "These packages are missing and there is no sudo: ${missing[*]}" >&2; return 1; }
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}
