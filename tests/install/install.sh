# Installing as users do: cmake --install into a prefix, and the Debian package that dpkg-buildpackage made
# from debian/ (cmake --build --preset linux-package, a step of the linux workflow).
# usage: install.sh BUILD_FOLDER
set -euo pipefail
# The page's Cyrillic example renders only in a UTF-8 locale (man of the C locale warns of each letter), and the
# tools' messages read below are the untranslated ones: C.UTF-8, on every Debian system, whatever the user's.
export LC_ALL=C.UTF-8
unset LANGUAGE
build=$(realpath "$1")
source_dir=$(realpath "$(dirname "$0")/../..")
scratch=$(mktemp -d /tmp/nomer-install-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
source "$(dirname "$0")/../support/checks.sh"

sizes=(32 48 64 128 256)
installed_files=(bin/nomer share/applications/nomer.desktop share/metainfo/org.nomer.nomer.metainfo.xml
  share/man/man1/nomer.1 share/doc/nomer/THIRD-PARTY-NOTICES)
for size in "${sizes[@]}"; do installed_files+=("share/icons/hicolor/${size}x$size/apps/nomer.png"); done

# cmake --install, into a tree laid out as the system's.
tree=$scratch/tree
cmake --install "$build" --prefix "$tree/usr" >/dev/null
for file in "${installed_files[@]}" share/doc/nomer/LICENSE; do
  [ -f "$tree/usr/$file" ] || fail "cmake --install put no $file"
done
desktop-file-validate "$tree/usr/share/applications/nomer.desktop" || fail "the desktop entry does not validate"
grep -q '^Keywords=' "$tree/usr/share/applications/nomer.desktop" || fail "the desktop entry has no Keywords"
# The larger icons are the designed 32 x 32 art enlarged pixel for pixel: sampled back down, they are the art.
icons=$tree/usr/share/icons/hicolor
for size in "${sizes[@]}"; do
  [ "$(identify -format '%w x %h' "$icons/${size}x$size/apps/nomer.png")" = "$size x $size" ] ||
    fail "the ${size}x$size icon is $(identify -format '%w x %h' "$icons/${size}x$size/apps/nomer.png")"
done
for size in 64 128 256; do
  convert "$icons/${size}x$size/apps/nomer.png" -sample 32x32 "$scratch/sampled.png"
  difference=$(differing_pixels "$scratch/sampled.png" "$icons/32x32/apps/nomer.png")
  [ "$difference" = 0 ] || fail "the ${size}x$size icon is not the art enlarged: $difference pixels differ"
done
metainfo=$tree/usr/share/metainfo/org.nomer.nomer.metainfo.xml
# The project has no homepage yet: AppStream 1.0 (Debian 13) warns of its absence, the one warning let through.
appstreamcli validate --no-net --pedantic "$metainfo" >"$scratch/appstream.log" 2>&1 || true
grep -q 'Validation' "$scratch/appstream.log" && ! grep -E '^(E|W): ' "$scratch/appstream.log" | contains -v ': url-homepage-missing$' ||
  fail "the AppStream metadata does not validate: $(cat "$scratch/appstream.log")"
project_version=$(sed -n 's/^project(nomer VERSION \([0-9.]*\) .*/\1/p' "$source_dir/CMakeLists.txt")
for expected in '<launchable type="desktop-id">nomer.desktop</launchable>' '<project_license>MIT</project_license>' \
  "<release version=\"$project_version\" date=\"20"; do
  grep -qF "$expected" "$metainfo" || fail "the AppStream metadata has no $expected"
done
pass "cmake --install: bin/nomer, a valid desktop entry with keywords, icons of ${sizes[*]} pixels (the art" \
  "enlarged pixel for pixel), valid AppStream metadata with licence and release $project_version"

# What software centres take from the installed tree: the metadata is accepted and the icon cached at the
# sizes catalogs show.
compose=$scratch/compose
appstreamcli compose --no-color --origin=nomer --result-root="$compose" "$tree" >"$scratch/compose.log" 2>&1 ||
  fail "appstreamcli compose failed: $(cat "$scratch/compose.log")"
zgrep -q '<id>org.nomer.nomer</id>' "$compose/usr/share/swcatalog/xml/nomer.xml.gz" ||
  fail "the catalog does not list org.nomer.nomer: $(cat "$scratch/compose.log")"
# The catalog names each cached icon: a PNG up to AppStream 1.1, a JPEG XL from 1.2. Each is the installed icon of
# its size, pixel for pixel, where ImageMagick reads the format; a JPEG XL it cannot read is known by its signature.
catalog=$(zcat "$compose/usr/share/swcatalog/xml/nomer.xml.gz")
cached_formats=()
for size in 64 128; do
  name=$(sed -n "s|.*<icon type=\"cached\" width=\"$size\" height=\"$size\">\([^<]*\)</icon>.*|\1|p" <<<"$catalog")
  cached=$compose/usr/share/swcatalog/icons/nomer/${size}x$size/$name
  case $name in
  org.nomer.nomer.png | org.nomer.nomer.jxl) ;;
  *) fail "the catalog names no ${size}x$size icon of org.nomer.nomer as PNG or JPEG XL: '$name'" ;;
  esac
  [ -f "$cached" ] || fail "appstreamcli compose cached no ${size}x$size icon: $(cat "$scratch/compose.log")"
  if identify "$cached" >/dev/null 2>&1; then
    difference=$(differing_pixels "$cached" "$icons/${size}x$size/apps/nomer.png")
    [ "$difference" = 0 ] || fail "the cached ${size}x$size icon is not the installed one: $difference pixels differ"
  else
    [ "${name##*.}" = jxl ] || fail "the cached ${size}x$size icon $name does not read as a picture"
    # A bare JPEG XL code stream begins FF 0A, one in the ISO container with its 12-byte signature box.
    signature=$(od -An -tx1 -N12 "$cached" | tr -d ' \n')
    [[ $signature == ff0a* || $signature == 0000000c4a584c200d0a870a ]] ||
      fail "the cached ${size}x$size icon $name is no JPEG XL (it begins $signature)"
  fi
  cached_formats+=("${name##*.}")
done
pass "appstreamcli compose lists org.nomer.nomer with icons cached at 64 and 128 pixels (${cached_formats[*]})"

# The version: project(VERSION) for the release's tag, <version>+git<commit date>.<hash> between releases,
# each later commit's sorting higher, the next release's higher still.
# Without git (the sources copied, not cloned) there are no commits to number, and every build carries the
# plain version: the package's is still checked against it below.
if ! command -v git >/dev/null; then
  echo "not run: the versions of commits, as git is not installed"
else
  repository=$scratch/versions
  mkdir -p "$repository/debian"
  cp "$source_dir/CMakeLists.txt" "$repository/"
  version_of() { cmake -DSOURCE_DIR="$repository" -P "$source_dir/cmake/Version.cmake"; }
  commit_at() {
    GIT_COMMITTER_DATE=$1 GIT_AUTHOR_DATE=$1 git -C "$repository" -c user.name=test -c user.email=test@example.org \
      commit -q --allow-empty -m "$1"
  }
  git -C "$repository" init -q
  git -C "$repository" add CMakeLists.txt
  commit_at "2026-01-02T03:04:05Z"
  git -C "$repository" tag "v$project_version"
  release=$(version_of)
  commit_at "2026-01-02T23:00:00Z"
  first=$(version_of)
  commit_at "2026-01-03T01:00:00Z"
  second=$(version_of)
  [ "$release" = "$project_version" ] || fail "the release's tag gives version $release"
  [[ $first == "$project_version+git20260102230000."* ]] || fail "a commit after the release gives version $first"
  dpkg --compare-versions "$release" lt "$first" && dpkg --compare-versions "$first" lt "$second" &&
    dpkg --compare-versions "$second" lt "${project_version%.*}.$((${project_version##*.} + 1))" ||
    fail "the versions do not sort as their commits: $release, $first, $second"
  pass "versions: $release at the tag, then $first, then $second"
fi

# The Debian package.
package=$(ls "$build"/debian-package/nomer_*.deb 2>/dev/null | head -1) || true
[ -n "$package" ] || fail "no package in $build/debian-package: cmake --build --preset linux-package makes it"
lintian --pedantic --info "$package" >"$scratch/lintian.log" 2>&1 || true
# Lintian on Debian 13 reports the AppStream warning of no homepage, which the validation above has shown to be
# the only one.
! grep -E '^(E|W): ' "$scratch/lintian.log" | grep -v '^W: nomer: appstream-metadata-validation-failed' ||
  fail "lintian finds errors or warnings: $(cat "$scratch/lintian.log")"
grep -E '^[A-Z]: ' "$scratch/lintian.log" | sed 's/^/lintian: /' || true
version=$(dpkg-deb -f "$package" Version)
[ "$version" = "$(cmake -DSOURCE_DIR="$source_dir" -P "$source_dir/cmake/Version.cmake")" ] ||
  fail "the package's version $version is not this checkout's (a commit since? cmake --build --preset linux-package)"
depends=$(dpkg-deb -f "$package" Depends)
for dependency in libqt6widgets6 libqt6gui6 libjpeg62-turbo libblkid1 libudev1 libfreetype6 libfontconfig1 \
  fonts-liberation2 fonts-dejavu-core; do
  grep -q "$dependency" <<<"$depends" || fail "the package does not depend on $dependency: $depends"
done
[ "$(dpkg-deb -f "$package" Recommends)" = qt6-wayland ] ||
  fail "the package recommends '$(dpkg-deb -f "$package" Recommends)', not qt6-wayland"
contents=$(dpkg-deb -c "$package")
for file in "${installed_files[@]/%share\/man\/man1\/nomer.1/share/man/man1/nomer.1.gz}" \
  share/doc/nomer/copyright share/doc/nomer/changelog.gz; do
  grep -q " ./usr/${file/THIRD-PARTY-NOTICES/THIRD-PARTY-NOTICES.gz}\$" <<<"$contents" ||
    fail "the package holds no /usr/$file: $contents"
done
root=$scratch/root
dpkg-deb -x "$package" "$root"
[ "$(zcat "$root/usr/share/doc/nomer/changelog.gz" | head -1)" = "nomer ($version) unstable; urgency=medium" ] ||
  fail "the changelog does not begin with $version: $(zcat "$root/usr/share/doc/nomer/changelog.gz" | head -1)"
# The maintainer is set in one place, debian/control, and signs the package and every changelog entry.
maintainer=$(sed -n 's/^Maintainer: //p' "$source_dir/debian/control")
[ "$(dpkg-deb -f "$package" Maintainer)" = "$maintainer" ] ||
  fail "the package's maintainer is '$(dpkg-deb -f "$package" Maintainer)', not debian/control's '$maintainer'"
! zgrep '^ -- ' "$root/usr/share/doc/nomer/changelog.gz" | grep -vF -- " -- $maintainer  " ||
  fail "a changelog entry is not signed by debian/control's maintainer $maintainer"
pass "$(basename "$package"): lintian finds no error or warning; copyright, changelog (headed $version)," \
  "manual page; depends on $depends; recommends qt6-wayland"

man_page=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/nomer.1.gz" 2>"$scratch/man.log") ||
  fail "man cannot render the page: $(cat "$scratch/man.log")"
[ ! -s "$scratch/man.log" ] || fail "man warns: $(cat "$scratch/man.log")"
for heading in NAME SYNOPSIS DESCRIPTION 'DRIVE C:' FILES; do
  grep -q "^$heading" <<<"$man_page" || fail "the manual page has no $heading"
done
pass "man -l renders the manual page"

# Debian's hardening: immediate binding (bindnow) and fortified functions.
program=$root/usr/bin/nomer
readelf -d "$program" | contains 'BIND_NOW' || fail "the program is not linked with -z now: $(readelf -d "$program")"
fortified=$(readelf --dyn-syms -W "$program" | grep -o '__[a-z_]*_chk' | grep -v '__stack_chk' | sort -u | xargs)
[ -n "$fortified" ] || fail "the program calls no fortified function"
! readelf -S "$program" | contains "\.symtab" || fail "the program is not stripped: it has a symbol table"
pass "the packaged program: BIND_NOW, fortified $fortified, stripped"

# It starts and keeps running until it is stopped (status 124 from timeout), on a display of Qt's own.
status=0
XDG_RUNTIME_DIR=$scratch QT_QPA_PLATFORM=offscreen timeout 3 "$program" 2>/dev/null || status=$?
[ "$status" = 124 ] || fail "the packaged program ended with status $status"
pass "the program starts from the package's files"
