#!/usr/bin/env bash
# Builds the Debian package as Debian builds it (dpkg-buildpackage: debhelper, Debian's build flags, stripping
# and a package of debug symbols), from a copy of the sources in OUTPUT, so that the checkout stays clean and
# the packages, written beside the sources, land in OUTPUT: nomer_<version>_<arch>.deb and nomer-dbgsym_….
# Usage: debian-package.sh OUTPUT
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
output=$(realpath -m "$1")

# The copy is no git checkout: the version is worked out here and handed to debian/rules.
NOMER_VERSION=$(cmake -DSOURCE_DIR="$source_dir" -P "$source_dir/cmake/Version.cmake")
export NOMER_VERSION

rm -rf "$output"
mkdir -p "$output/nomer"
# The sources as they are, uncommitted changes included: what git tracks or would track, or, outside a
# checkout or without git, the folder without its build folders and git's own.
if command -v git >/dev/null && [ "$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null)" = "$source_dir" ]; then
  git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
    (cd "$source_dir" && while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done) |
    tar -C "$source_dir" --null -T - -cf - | tar -C "$output/nomer" -xf -
else
  tar -C "$source_dir" --exclude='./build*' --exclude='./obj-*' --exclude='./.git' -cf - . | tar -C "$output/nomer" -xf -
fi
cd "$output/nomer"
dpkg-buildpackage -b -us -uc -Jauto
