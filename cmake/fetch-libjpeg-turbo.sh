#!/usr/bin/env bash
# Unpacks Debian's source package of libjpeg-turbo into DESTINATION, the same release the Linux build links.
# apt fetches it against the signed index, from a sources list of our own made from the system's binary
# sources, in either format: deb822 (*.sources, Debian 12's default) and one-line (sources.list and *.list).
# The system's apt setup is untouched; where apt keeps its lists comes from apt-config, so APT_CONFIG points
# this script at another setup.
# Usage: fetch-libjpeg-turbo.sh DESTINATION
set -euo pipefail
# Absolute: apt reads the relative paths of its options from its own folder.
destination=$(realpath -m "$1")
[ -f "$destination/CMakeLists.txt" ] && exit 0
mkdir -p "$(dirname "$destination")"

work=$(mktemp -d "${destination%/}.fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$work/archives/partial" "$work/download" "$work/sources.list.d"
eval "$(apt-config shell source_list Dir::Etc::SourceList/f source_parts Dir::Etc::SourceParts/d)"
# The system's binary sources, as source sources.
shopt -s nullglob
for file in "${source_parts%/}"/*.sources; do
  sed 's/^Types:.*/Types: deb-src/' "$file" >"$work/sources.list.d/$(basename "$file")"
done
for file in "$source_list" "${source_parts%/}"/*.list; do
  if [ -f "$file" ]; then sed -n 's/^[[:space:]]*deb\([[:space:]]\)/deb-src\1/p' "$file"; fi
done >"$work/sources.list"
apt_options=(-o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts="$work/sources.list.d"
  -o Dir::State::Lists="$work/lists" -o Dir::Cache::Archives="$work/archives" -o Debug::NoLocking=1
  -o APT::Sandbox::User=root -q)
apt-get "${apt_options[@]}" update >"$work/update.log" 2>&1 || { cat "$work/update.log" >&2; exit 1; }
(cd "$work/download" && apt-get "${apt_options[@]}" source --download-only libjpeg-turbo) >"$work/source.log" 2>&1 ||
  { cat "$work/source.log" >&2; exit 1; }
rm -rf "$destination"
dpkg-source --no-check -x "$work"/download/libjpeg-turbo_*.dsc "$destination" >/dev/null
