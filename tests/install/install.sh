# Installing as users do: cmake --install into a prefix, and the Debian package from cpack.
# usage: install.sh BUILD_FOLDER
set -euo pipefail
build=$1
scratch=$(mktemp -d /tmp/nomer-install-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
source "$(dirname "$0")/../support/checks.sh"

installed_files=(bin/nomer share/applications/nomer.desktop share/icons/hicolor/32x32/apps/nomer.png
  share/metainfo/nomer.metainfo.xml)
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
for file in "${installed_files[@]}"; do
  [ -f "$scratch/prefix/$file" ] || fail "cmake --install put no $file"
done
desktop-file-validate "$scratch/prefix/share/applications/nomer.desktop" || fail "the desktop entry does not validate"
[ "$(identify -format '%w x %h' "$scratch/prefix/share/icons/hicolor/32x32/apps/nomer.png")" = "32 x 32" ] ||
  fail "the icon is not 32 x 32"
appstreamcli validate --no-net "$scratch/prefix/share/metainfo/nomer.metainfo.xml" >"$scratch/appstream.log" ||
  fail "the AppStream metadata does not validate: $(cat "$scratch/appstream.log")"
grep -q '<launchable type="desktop-id">nomer.desktop</launchable>' "$scratch/prefix/share/metainfo/nomer.metainfo.xml" ||
  fail "the AppStream metadata does not launch nomer.desktop"
pass "cmake --install: bin/nomer, a valid desktop entry, a 32 x 32 icon and valid AppStream metadata"

# Without the tools that find the libraries the program needs, cpack stops rather than write a package that
# depends on none of them. The tool is hidden in a mount namespace of its own: that takes root.
if [ "$(id -u)" = 0 ]; then
  for tool in dpkg-shlibdeps file; do
    status=0
    (cd "$scratch" && unshare --mount sh -c "mount --bind /dev/null $(command -v "$tool") &&
      exec cpack -G DEB --config '$(realpath "$build")/CPackConfig.cmake'") >"$scratch/cpack.log" 2>&1 || status=$?
    [ "$status" != 0 ] || fail "cpack without $tool succeeded: $(cat "$scratch/cpack.log")"
    grep -q "needs \`$tool\`" "$scratch/cpack.log" || fail "cpack without $tool does not say why: $(cat "$scratch/cpack.log")"
    ! ls "$scratch"/*.deb >/dev/null 2>&1 || fail "cpack without $tool wrote a package"
  done
  pass "cpack without dpkg-shlibdeps or file stops and says which is missing"
else
  echo "skipped: hiding dpkg-shlibdeps and file from cpack takes root"
fi

manifest_before=$(cat "$build/install_manifest.txt")
(cd "$scratch" && cpack -G DEB --config "$(realpath "$build")/CPackConfig.cmake" >/dev/null) || fail "cpack failed"
[ "$(cat "$build/install_manifest.txt")" = "$manifest_before" ] ||
  fail "cpack rewrote the record of cmake --install: $(cat "$build/install_manifest.txt")"
pass "cpack leaves the record of cmake --install alone"
package=$(ls "$scratch"/nomer_*.deb)
depends=$(dpkg-deb -f "$package" Depends)
for dependency in libqt6widgets6 libqt6gui6 libjpeg62-turbo libblkid1 libudev1 libfreetype6 libfontconfig1 \
  fonts-liberation2 fonts-dejavu-core; do
  grep -q "$dependency" <<<"$depends" || fail "the package does not depend on $dependency: $depends"
done
[ "$(dpkg-deb -f "$package" Recommends)" = qt6-wayland ] ||
  fail "the package recommends '$(dpkg-deb -f "$package" Recommends)', not qt6-wayland"
contents=$(dpkg-deb -c "$package")
for file in "${installed_files[@]}"; do
  grep -q " ./usr/$file\$" <<<"$contents" || fail "the package holds no /usr/$file"
done
dpkg-deb -x "$package" "$scratch/root"
# It starts and keeps running until it is stopped (status 124 from timeout), on a display of Qt's own.
status=0
XDG_RUNTIME_DIR=$scratch QT_QPA_PLATFORM=offscreen timeout 3 "$scratch/root/usr/bin/nomer" 2>/dev/null || status=$?
[ "$status" = 124 ] || fail "the packaged program ended with status $status"
pass "$(basename "$package"): depends on $depends; recommends qt6-wayland; starts from the package's files"
