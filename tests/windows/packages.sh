# The Windows packages as users receive them: the zip holds the program, the licence and the notices; the
# MSI installs under Wine's msiexec (the program in Program Files, a Start-menu shortcut, an entry in Apps &
# features with version and publisher), one of a lower version is refused with the downgrade message and
# changes nothing, a rebuilt MSI of the same version, the next day's build and the next release each replace it
# (one entry left), and msiexec /x removes everything it wrote. The program carries its version resource and a
# manifest of its version.
# The notices name the libjpeg-turbo release that was built, as its installed jconfig.h states it.
# Usage: packages.sh TEMPLATE ZIP MSI PACKAGE_FOLDER PROJECT_VERSION NOMER_EXE MAKE_MSI LIBJPEG_TURBO_JCONFIG_H
#        INSTALLER_VERSION
source "$(dirname "$0")/wine.sh" "$1"
trap wine_cleanup EXIT
zip=$2 msi=$3 package_folder=$4 version=$5 program=$6 make_msi=$7 jconfig=$8 installer_version=$9
export DISPLAY=
# The Start-menu shortcut would otherwise become a menu entry of the desktop's in the caller's home.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d" HOME=$WINE_SCRATCH

listing=$(zipinfo -1 "$zip" | sort | xargs)
[ "$listing" = "LICENSE.txt THIRD-PARTY-NOTICES.txt nomer.exe" ] || fail "$(basename "$zip") holds $listing"
unzip -p "$zip" THIRD-PARTY-NOTICES.txt | contains 'based in part on the work of the Independent JPEG Group' ||
  fail "the notices in the zip lack the IJG sentence"
built_release=$(awk '$1 == "#define" && $2 == "LIBJPEG_TURBO_VERSION" { print $3 }' "$jconfig")
[ -n "$built_release" ] || fail "$jconfig states no libjpeg-turbo release"
unzip -p "$zip" THIRD-PARTY-NOTICES.txt | tr -d '\r' | contains -x "1\. libjpeg-turbo $built_release" ||
  fail "the notices in the zip do not name libjpeg-turbo $built_release, the release built"
pass "$(basename "$zip") holds $listing; its notices name libjpeg-turbo $built_release, the release built"

# The version resource, as Explorer and Task Manager show it, and the manifest's version.
resource=$(strings -el "$program" | xargs -d '\n')
for pair in "CompanyName nomer developers" "FileDescription nomer FileVersion $version" \
  "LegalCopyright Copyright (c) 2026 the nomer developers" "ProductName nomer ProductVersion $version"; do
  grep -qF "$pair" <<<"$resource" || fail "the version resource lacks '$pair': $resource"
done
grep -qaF "name=\"nomer\" version=\"$version.0\"" "$program" || fail "the manifest does not carry version $version.0"
pass "nomer.exe: CompanyName, FileDescription nomer, LegalCopyright, version $version in the resource and manifest"

drive_c=$WINEPREFIX/drive_c
installed=$drive_c/Program\ Files/nomer
# ProgramMenuFolder: all users' Start menu on Windows for a per-machine install; Wine gives the user's.
shortcuts=("$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/nomer.lnk"
  "$drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/nomer.lnk")
shortcut_count() { local count=0 file; for file in "${shortcuts[@]}"; do [ -f "$file" ] && count=$((count + 1)); done; echo $count; }
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# nomer's entries in Apps & features, one line each: "DisplayVersion Publisher".
entries() {
  "$WINE" reg query "$uninstall_key" /s 2>/dev/null | tr -d '\r' | awk '
    /^HKEY/ { if (name == "nomer") print display, publisher; name = display = publisher = "" }
    $1 == "DisplayName" { name = $3 }
    $1 == "DisplayVersion" { display = $3 }
    $1 == "Publisher" { publisher = $3 " " $4 }
    END { if (name == "nomer") print display, publisher }'
}
msiexec() {
  local status=0
  "$WINE" msiexec "$@" /qn >"$WINE_SCRATCH/msiexec.log" 2>&1 || status=$?
  [ "$status" = 0 ] || fail "msiexec $* ended with status $status: $(cat "$WINE_SCRATCH/msiexec.log")"
}

cp "$msi" "$drive_c/nomer.msi"
msiexec /i 'C:\nomer.msi'
for file in nomer.exe LICENSE.txt THIRD-PARTY-NOTICES.txt; do
  [ -f "$installed/$file" ] || fail "msiexec /i installed no $file in Program Files\\nomer: $(ls "$installed" 2>&1)"
done
cmp -s "$program" "$installed/nomer.exe" || fail "the installed nomer.exe is not the built one"
[ "$(shortcut_count)" = 1 ] || fail "msiexec /i made $(shortcut_count) Start-menu shortcuts"
[ "$(entries)" = "$installer_version nomer developers" ] || fail "Apps & features lists: $(entries)"
pass "msiexec /i: Program Files\\nomer\\nomer.exe, a Start-menu shortcut, one entry: $(entries)"

# Other MSIs made the same way (each with a new product code). Windows Installer compares major.minor.build:
# the one below (the day before's build, or the release before) is refused and leaves the installed one as it
# was; the same version rebuilt, the next day's build and the next release each replace it.
IFS=. read -r major minor build _ <<<"$installer_version"
make_next() {
  (cd "$package_folder" && bash "$make_msi" "$1" "$drive_c/next.msi" >/dev/null) || fail "could not build an MSI of version $1"
}
if [ "$build" -gt 0 ]; then lower=$major.$minor.$((build - 1)); else lower=$major.$((minor - 1)).0; fi
make_next "$lower"
status=0
"$WINE" msiexec /i 'C:\next.msi' /qn /l 'C:\refused.log' >"$WINE_SCRATCH/msiexec.log" 2>&1 || status=$?
[ "$status" != 0 ] || fail "msiexec /i of $lower over $installer_version succeeded"
[ "$(entries)" = "$installer_version nomer developers" ] || fail "after refusing $lower Apps & features lists: $(entries)"
cmp -s "$program" "$installed/nomer.exe" && [ "$(shortcut_count)" = 1 ] ||
  fail "the refused $lower changed the installed program or its shortcut"
# The refusal is the downgrade rule's: the lower MSI finds the installed one as later (its log names the
# product found, as Windows Installer's logs do) and stops at the condition that carries the message.
tr -d '\0\r' <"$drive_c/refused.log" | contains -E '^Property\(S\): WIX_DOWNGRADE_DETECTED = \{' ||
  fail "the refused $lower found no later nomer installed: $(tr -d '\0\r' <"$drive_c/refused.log" | grep -F DOWNGRADE)"
msiinfo export "$drive_c/next.msi" LaunchCondition | tr -d '\r' |
  contains -xF "NOT WIX_DOWNGRADE_DETECTED	A later version of nomer is already installed." ||
  fail "the MSI of $lower has no downgrade condition: $(msiinfo export "$drive_c/next.msi" LaunchCondition)"
pass "an MSI of $lower over $installer_version is refused (status $status), the installed one left as it was"

for next in "$installer_version" "$major.$minor.$((build + 1))" "$major.$((minor + 1)).0"; do
  make_next "$next"
  msiexec /i 'C:\next.msi'
  [ "$(entries)" = "$next nomer developers" ] || fail "after installing $next Apps & features lists: $(entries)"
  [ -f "$installed/nomer.exe" ] && [ "$(shortcut_count)" = 1 ] || fail "installing $next left no program or no shortcut"
done
pass "a rebuilt MSI of $installer_version, the next build's and the next release's each replace it: one entry, $(entries)"

msiexec /x 'C:\next.msi'
[ -z "$(entries)" ] || fail "msiexec /x left the entry: $(entries)"
[ ! -e "$installed" ] || fail "msiexec /x left Program Files\\nomer: $(ls -A "$installed")"
[ "$(shortcut_count)" = 0 ] || fail "msiexec /x left the Start-menu shortcut"
pass "msiexec /x removes the program, its folder, the shortcut and the entry"
