#!/usr/bin/env bash
# Runs the whole suite on a minimal Debian of another release, as a newcomer there would: a fresh
# `debootstrap --variant=minbase` system, git, a clone of this checkout's HEAD, then the README's ./test.sh.
# The system lives in a scratch folder and its mounts in a mount namespace of its own, so nothing of it is
# left on this machine afterwards. `/` is bound onto itself there, so the tests see a root mount as on a
# real machine; /proc, /sys and /dev are this machine's (loop devices for the volume tests).
# libjpeg-turbo's unpacked source for the Windows build is seeded from this machine's (the same 2.1.5
# release; see the README), so the run does not depend on a mirror serving the other release's source package.
# Usage (as root): scripts/test-in-debian.sh RELEASE   e.g. trixie; DEBIAN_MIRROR names another mirror.
set -euo pipefail
release=${1:?usage: test-in-debian.sh RELEASE}
checkout=$(cd "$(dirname "$0")/.." && pwd)
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
source "$checkout/scripts/packages.sh"
[ "$(id -u)" -eq 0 ] || { echo "test-in-debian.sh makes a chroot and mounts: run it as root." >&2; exit 1; }
install_packages debootstrap git dpkg-dev

work=$(mktemp -d "/var/tmp/nomer-$release.XXXXXX")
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

echo "== debootstrap $release into $root"
debootstrap --variant=minbase "$release" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -n 30 "$work/debootstrap.log" >&2; exit 1; }
cp /etc/resolv.conf "$root/etc/resolv.conf"
# No service starts inside the chroot when its package is installed.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"

git clone -q "$checkout" "$root/root/nomer"
seed=$root/root/nomer/build-windows/libjpeg-turbo/source
mkdir -p "$(dirname "$seed")"
if [ -f "$checkout/build-windows/libjpeg-turbo/source/CMakeLists.txt" ]; then
  cp -a "$checkout/build-windows/libjpeg-turbo/source" "$seed"
else
  bash "$checkout/cmake/fetch-libjpeg-turbo.sh" "$seed"
fi

echo "== ./test.sh on Debian $release"
# The chroot's commands see only this environment, as a login on that system would.
unshare --mount --propagation private -- bash -euo pipefail -c '
  root=$1
  mount --bind "$root" "$root"
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --rbind /dev "$root/dev"
  mount -t tmpfs -o mode=755 tmpfs "$root/run"
  exec chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" CI="${CI:-}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c "apt-get update -q >/dev/null && apt-get install -y -q --no-install-recommends git ca-certificates >/dev/null &&
      cd /root/nomer && ./test.sh"
' bash "$root"
