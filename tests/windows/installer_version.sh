# The versions Windows Installer gets keep the order dpkg gives the builds' own versions: for builds in dpkg's
# order (releases and the builds between them, over days and years), major.minor.build, compared field by
# field as Windows Installer does, never goes down, and goes up from one day's build to a later day's and to
# every release. Two builds of one day are one version to it.
# Usage: installer_version.sh VERSION_CMAKE
source "$(dirname "$0")/../support/checks.sh"
version_cmake=$1
release_date_of() { # the release dates the table assumes
  case $1 in
  1.0.0*) echo 2026-06-01 ;; 1.1.0*) echo 2026-12-10 ;; 1.1.1*) echo 2027-03-05 ;; 1.2.0*) echo 2027-03-06 ;;
  2.0.0*) echo 2030-01-01 ;;
  esac
}
builds=(1.0.0 1.0.0+git20260601093000.aaaaaaa 1.0.0+git20260602000000.bbbbbbb 1.0.0+git20261209235959.ccccccc
  1.1.0 1.1.0+git20261209120000.ddddddd 1.1.0+git20261210080000.eeeeeee 1.1.0+git20261210235900.fffffff
  1.1.0+git20261211000000.1111111 1.1.0+git20270102144547.5c4a487 1.1.1 1.1.1+git20270305101010.2222222
  1.2.0 1.2.0+git20290101000000.3333333 2.0.0)
# The day of a build between releases, YYYYMMDD; one dated before its release's date (the changelog entry
# dated ahead) counts as of that date.
build_day() {
  local day release
  day=$(sed -n 's/.*+git\([0-9]\{8\}\).*/\1/p' <<<"$1")
  release=$(release_date_of "$1" | tr -d -)
  ((day > release)) && echo "$day" || echo "$release"
}
installer() { cmake -DINSTALLER_VERSION_OF="$1" -DRELEASE_DATE="$(release_date_of "$1")" -P "$version_cmake"; }
# 1 where A's first three fields are above B's, 0 where equal, -1 below.
compare() {
  local IFS=. a b index
  read -r -a a <<<"$1"
  read -r -a b <<<"$2"
  for index in 0 1 2; do
    ((a[index] > b[index])) && { echo 1; return; }
    ((a[index] < b[index])) && { echo -1; return; }
  done
  echo 0
}
[ "$(installer 1.1.0)" = 1.1.0 ] || fail "the release 1.1.0 is $(installer 1.1.0) to Windows Installer"
for ((first = 0; first < ${#builds[@]}; first++)); do
  for ((second = first + 1; second < ${#builds[@]}; second++)); do
    a=${builds[first]} b=${builds[second]}
    dpkg --compare-versions "$a" lt "$b" || fail "the table is out of dpkg's order at $a, $b"
    ia=$(installer "$a") ib=$(installer "$b")
    for field in $(tr . ' ' <<<"$ia.$ib"); do
      ((field <= 65535)) || fail "$a is $ia, $b is $ib: a field above 65535"
    done
    order=$(compare "$ia" "$ib")
    if [[ $a == *+git* && ${a%%+*} == "${b%%+*}" ]] && [ "$(build_day "$a")" = "$(build_day "$b")" ]; then
      [ "$order" = 0 ] || fail "$a ($ia) and $b ($ib), builds of one day, are not one version to Windows Installer"
    else
      [ "$order" = -1 ] || fail "$a is $ia and $b is $ib: Windows Installer would not have the later replace the earlier"
    fi
  done
done
pass "${#builds[@]} builds in dpkg's order keep it for Windows Installer: $(for build in "${builds[@]}"; do installer "$build"; done | xargs)"
