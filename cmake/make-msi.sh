#!/usr/bin/env bash
# Builds the installer from nomer.wxs in the current folder (with the files it names) at VERSION, Windows
# Installer's version of the build (nomer_installer_version in cmake/Version.cmake). wixl's MajorUpgrade
# replaces lower versions only and refuses higher ones with its downgrade message; as WiX's
# AllowSameVersionUpgrades does, the upgrade row is made to include its own version, so that a rebuild of one
# version (a new product code: the same commit again, or another build of that day) replaces the installed one
# rather than adding a second entry.
# Usage: make-msi.sh VERSION OUTPUT
set -euo pipefail
version=$1
output=$2
wixl -a x64 -D Version="$version" -o "$output" nomer.wxs
# Attributes 0x201: migrate features, include the maximum version. The column is part of the table's key, so
# the table is exported, changed and imported whole.
table=$(mktemp --suffix=.idt)
trap 'rm -f "$table"' EXIT
msiinfo export "$output" Upgrade |
  awk 'BEGIN { FS = OFS = "\t"; ORS = "\r\n" } { sub(/\r$/, "") } NR > 3 && $7 == "WIX_UPGRADE_DETECTED" { $5 = 513 } { print }' \
    >"$table"
(cd "$(dirname "$table")" && msibuild "$output" -i "$(basename "$table")")
