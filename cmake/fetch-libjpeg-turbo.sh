#!/usr/bin/env bash
# Unpacks Debian's source package of libjpeg-turbo into DESTINATION, the same release the Linux build links.
# apt fetches it against the signed index, from a sources list of our own: the system's apt setup is untouched.
# Usage: fetch-libjpeg-turbo.sh DESTINATION
set -euo pipefail
destination=$1
[ -f "$destination/CMakeLists.txt" ] && exit 0

work=$(mktemp -d "${destination%/}.fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$work/archives/partial" "$work/download"
# The system's binary sources, as source sources.
sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$work/debian.sources"
apt_options=(-o Dir::Etc::SourceList="$work/debian.sources" -o Dir::Etc::SourceParts=/dev/null
  -o Dir::State::Lists="$work/lists" -o Dir::Cache::Archives="$work/archives" -o Debug::NoLocking=1
  -o APT::Sandbox::User=root -q)
apt-get "${apt_options[@]}" update >"$work/update.log" 2>&1 || { cat "$work/update.log" >&2; exit 1; }
(cd "$work/download" && apt-get "${apt_options[@]}" source --download-only libjpeg-turbo) >"$work/source.log" 2>&1 ||
  { cat "$work/source.log" >&2; exit 1; }
rm -rf "$destination"
dpkg-source --no-check -x "$work"/download/libjpeg-turbo_*.dsc "$destination" >/dev/null
