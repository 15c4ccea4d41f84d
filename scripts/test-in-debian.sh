#!/usr/bin/env bash
# Runs the whole suite on a minimal Debian of another release or architecture, as a newcomer there would: a
# fresh `debootstrap --variant=minbase` system, the source, then the README's ./test.sh.
# The system lives in a scratch folder and its mounts in a mount namespace of its own, so nothing of it is
# left on this machine afterwards. `/` is bound onto itself there, so the tests see a root mount as on a
# real machine; /proc, /sys and /dev are this machine's (loop devices for the volume tests).
#
# Usage (as root): scripts/test-in-debian.sh [OPTION...] RELEASE      e.g. trixie, forky, sid
#   --user        as the usual newcomer: an ordinary user with sudo, no LANG, who copied the folder (no git)
#                 and runs ./test.sh; without it, root with LANG=C.UTF-8 in a git clone
#   --arch ARCH   a system of that architecture: i386 runs natively on amd64, others under qemu-user
#   --package     instead of ./test.sh, the Debian package as a build daemon makes it: the build
#                 dependencies from debian/control, dpkg-buildpackage as an ordinary user (which runs the
#                 tests that need neither root nor a display), then the package installed
#   --ignore-valid-until   accept archive indexes past their Valid-Until (a snapshot mirror's)
# The mirror is the one this system's apt sources name; DEBIAN_MIRROR names another. A release this
# debootstrap has no script for (a newer one) is made with its script for sid.
# The Windows build there fetches that release's own libjpeg-turbo source, as it would on such a system.
set -euo pipefail
checkout=$(cd "$(dirname "$0")/.." && pwd)
source "$checkout/scripts/packages.sh"

as_user=false package=false ignore_valid_until=false arch=$(dpkg --print-architecture)
while [ $# -gt 1 ]; do
  case $1 in
  --user) as_user=true ;;
  --package) package=true ;;
  --arch) arch=${2:?--arch needs an architecture}; shift ;;
  --ignore-valid-until) ignore_valid_until=true ;;
  *) echo "test-in-debian.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
release=${1:?usage: test-in-debian.sh [--user] [--arch ARCH] [--package] [--ignore-valid-until] RELEASE}
[ "$(id -u)" -eq 0 ] || { echo "test-in-debian.sh makes a chroot and mounts: run it as root." >&2; exit 1; }
mirror=$(debian_mirror)
host_arch=$(dpkg --print-architecture)
emulated=false
if [ "$arch" != "$host_arch" ] && ! [ "$host_arch/$arch" = amd64/i386 ]; then emulated=true; fi
install_packages debootstrap git dpkg-dev
if $emulated; then
  install_packages qemu-user-static binfmt-support
  # The kernel runs the other architecture's programs through qemu once binfmt_misc knows it.
  [ -e /proc/sys/fs/binfmt_misc/status ] || mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  update-binfmts --enable >/dev/null 2>&1 || true
fi

script=/usr/share/debootstrap/scripts/$release
[ -e "$script" ] || script=/usr/share/debootstrap/scripts/sid
name=$release-$arch
if $as_user; then name+=-user; fi
if $package; then name+=-package; fi
work=$(mktemp -d "/var/tmp/nomer-$name.XXXXXX")
root=$work/root
# Ends whatever still runs inside (a server a failed test left), then removes the system: its mounts exist
# only in the namespace, which ends with its last process.
cleanup() {
  local process
  for process in /proc/[0-9]*; do
    [ "$(readlink "$process/root" 2>/dev/null)" = "$root" ] && kill -KILL "${process#/proc/}" 2>/dev/null
  done
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT

echo "== debootstrap $release ($arch) into $root from $mirror"
start=$SECONDS
debootstrap --variant=minbase --arch="$arch" "$release" "$root" "$mirror" "$script" >"$work/debootstrap.log" 2>&1 ||
  { tail -n 30 "$work/debootstrap.log" >&2; exit 1; }
cp /etc/resolv.conf "$root/etc/resolv.conf"
# sudo looks up this machine's name, which the chroot shares.
grep -qw "$(hostname)" "$root/etc/hosts" 2>/dev/null || echo "127.0.1.1 $(hostname)" >>"$root/etc/hosts"
# No service starts inside the chroot when its package is installed.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
if $ignore_valid_until; then
  echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/80snapshot-mirror"
fi

# The source: root's run gets a clone of HEAD (git installed), a newcomer's a plain copy of it (no git).
user=newcomer
if $as_user || $package; then
  home=/home/$user
  source_dir=$home/nomer
  mkdir -p "$root$source_dir"
  git -C "$checkout" archive HEAD | tar -C "$root$source_dir" -xf -
else
  home=/root
  source_dir=/root/nomer
  git clone -q "$checkout" "$root$source_dir"
fi

# What runs inside, as root first: what the system needs before the newcomer arrives.
if $package; then
  prepare="apt-get install -y -q --no-install-recommends build-essential >/dev/null &&
    apt-get build-dep -y -q --no-install-recommends $source_dir >/dev/null"
  run="bash $source_dir/scripts/debian-package.sh $home/out"
  after="apt-get install -y -q --no-install-recommends $home/out/nomer_*.deb >/dev/null &&
    dpkg-query -W -f='installed: \${Package} \${Version} \${Architecture}\n' nomer"
elif $as_user; then
  prepare="apt-get install -y -q --no-install-recommends sudo >/dev/null"
  run="cd $source_dir && ./test.sh"
  after=true
else
  prepare="apt-get install -y -q --no-install-recommends git ca-certificates >/dev/null"
  run="cd $source_dir && ./test.sh"
  after=true
fi
if $as_user || $package; then
  prepare="$prepare && useradd --shell /bin/bash $user && chown -R $user: $home &&
    { [ ! -d /etc/sudoers.d ] || echo '$user ALL=(ALL) NOPASSWD: ALL' >/etc/sudoers.d/$user; }"
  # No LANG: the newcomer's login on a minimal system has none.
  run="runuser -u $user -- env -i HOME=$home USER=$user LOGNAME=$user TERM=\${TERM:-dumb} CI=\${CI:-} \
    PATH=/usr/local/bin:/usr/bin:/bin bash -c '$run'"
else
  run="env LANG=C.UTF-8 bash -c '$run'"
fi

what=./test.sh
if $package; then what="the Debian package"; fi
if $as_user; then what+=", as an ordinary user without LANG"; fi
echo "== $what on Debian $release ($arch)"
# The chroot's commands see only this environment, as a login on that system would.
status=0
unshare --mount --propagation private -- bash -euo pipefail -c '
  root=$1
  mount --bind "$root" "$root"
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --rbind /dev "$root/dev"
  mount -t tmpfs -o mode=755 tmpfs "$root/run"
  exec chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" CI="${CI:-}" DEBIAN_FRONTEND=noninteractive \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -euo pipefail -c "apt-get update -q >/dev/null && $2 && $3 && $4"
' bash "$root" "$prepare" "$run" "$after" || status=$?
verdict=passed
[ "$status" = 0 ] || verdict="failed ($status)"
echo "== Debian $release ($arch): $verdict in $((SECONDS - start)) s"
exit "$status"
