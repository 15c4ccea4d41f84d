# Installing as users do: cmake --install into a prefix, and the Debian package from cpack.
# usage: install.sh BUILD_FOLDER
set -euo pipefail
build=$1
scratch=$(mktemp -d /tmp/nomer-install-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
for file in bin/nomer share/applications/nomer.desktop share/icons/hicolor/32x32/apps/nomer.png; do
  [ -f "$scratch/prefix/$file" ] || fail "cmake --install put no $file"
done
desktop-file-validate "$scratch/prefix/share/applications/nomer.desktop" || fail "the desktop entry does not validate"
[ "$(identify -format '%w x %h' "$scratch/prefix/share/icons/hicolor/32x32/apps/nomer.png")" = "32 x 32" ] ||
  fail "the icon is not 32 x 32"
pass "cmake --install: bin/nomer, a valid desktop entry and a 32 x 32 icon"

(cd "$scratch" && cpack -G DEB --config "$(realpath "$build")/CPackConfig.cmake" >/dev/null) || fail "cpack failed"
package=$(ls "$scratch"/nomer_*.deb)
depends=$(dpkg-deb -f "$package" Depends)
for dependency in libqt6widgets6 libqt6gui6 libjpeg62-turbo libblkid1 libmount1 libudev1 libfreetype6 libfontconfig1 fonts-liberation2; do
  grep -q "$dependency" <<<"$depends" || fail "the package does not depend on $dependency: $depends"
done
contents=$(dpkg-deb -c "$package")
for file in ./usr/bin/nomer ./usr/share/applications/nomer.desktop ./usr/share/icons/hicolor/32x32/apps/nomer.png; do
  grep -q " $file\$" <<<"$contents" || fail "the package holds no $file"
done
dpkg-deb -x "$package" "$scratch/root"
# It starts and keeps running until it is stopped (status 124 from timeout), on a display of Qt's own.
status=0
XDG_RUNTIME_DIR=$scratch QT_QPA_PLATFORM=offscreen timeout 3 "$scratch/root/usr/bin/nomer" 2>/dev/null || status=$?
[ "$status" = 124 ] || fail "the packaged program ended with status $status"
pass "$(basename "$package"): depends on $depends; starts from the package's files"
