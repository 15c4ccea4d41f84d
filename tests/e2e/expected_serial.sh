# The number the program should show, worked out without the program.

# The kernel's UUID of "/" as any user may ask for it (FS_IOC_GETFSUUID, Linux 6.9), as hex digits; fails where
# the kernel has none to give (an older kernel, FUSE, btrfs, which answers by an ioctl of its own).
kernel_fs_uuid() {
  python3 - <<'PY'
import fcntl, os, sys
buffer = bytearray(17)  # struct fsuuid2: a length, then up to 16 bytes
try:
    fcntl.ioctl(os.open("/", os.O_RDONLY | os.O_DIRECTORY), 0x80111500, buffer)  # _IOR(0x15, 0, 17 bytes)
except OSError:
    sys.exit(1)
print(buffer[1:1 + buffer[0]].hex())
PY
}

# The serial number of the volume that holds "/", worked out here with the system's own tools (python's ioctl,
# udev's record, util-linux's blkid, coreutils' stat) by the README's steps 1 to 4, all but the vfat and FUSE
# forms: those need a root on vfat or FUSE, which a test machine doesn't have.
expected_serial() {
  local major minor mount_id source device identity uuid fstype digits id link
  # The device of "/" as the kernel sees it for this shell, whatever the mount table says about "/".
  read -r major minor < <(stat -c '%Hd %Ld' /)
  device=
  if [ "$major" != 0 ]; then
    device=/dev/$(sed -n 's/^DEVNAME=//p' "/sys/dev/block/$major:$minor/uevent" 2>/dev/null)
  else
    # Anonymous device numbers (btrfs, overlayfs, tmpfs): the source of "/"'s own mount entry, by its mount ID.
    # (awk reads the fdinfo of its own standard input, which is "/" opened as a folder.)
    mount_id=$(awk '$1 == "mnt_id:" {print $2}' /proc/self/fdinfo/0 2>/dev/null </ || true)
    source=$(findmnt -rnv -o ID,SOURCE 2>/dev/null | awk -v id="$mount_id" '$1 == id {print $2}' | tail -n 1)
    source=$(printf '%b' "$source") # findmnt -r writes a space as \x20
    if [ -b "$source" ]; then
      device=$source
      major=$((0x$(stat -c %t "$source"))) minor=$((0x$(stat -c %T "$source")))
    fi
  fi
  identity=
  # Step 2: the kernel's own answer stands; a UUID of zeros is none, and step 4 gives the number.
  if kernel=$(kernel_fs_uuid); then
    [[ "$kernel" =~ ^0*$ ]] || identity="UUID=$kernel"
  elif [ "$major" != 0 ] || [ -b "$device" ]; then
    # Step 3: udev's record, the by-uuid link, then the device itself.
    if [ -e /run/udev/control ] && [ -r "/run/udev/data/b$major:$minor" ]; then
      identity=$(sed -n 's/^E:ID_FS_\(TYPE\|UUID\)=/\1=/p' "/run/udev/data/b$major:$minor")
    fi
    if [ -z "$identity" ]; then
      for link in /dev/disk/by-uuid/*; do
        [ -b "$link" ] && [ "$(stat -L -c '%t:%T' "$link")" = "$(printf '%x:%x' "$major" "$minor")" ] &&
          { identity="UUID=${link##*/}"; break; }
      done
    fi
    if [ -z "$identity" ] && [ -b "$device" ] &&
       [ "$(stat -c '%t:%T' "$device")" = "$(printf '%x:%x' "$major" "$minor")" ] && (: <"$device") 2>/dev/null; then
      identity=$(blkid -p -o export "$device" 2>/dev/null || true)
    fi
  fi
  uuid=$(echo "$identity" | sed -n 's/^UUID=//p')
  fstype=$(echo "$identity" | sed -n 's/^TYPE=//p')
  digits=${uuid//-/}
  if [ -n "$digits" ] && [[ "$digits" =~ ^[0-9A-Fa-f]+$ ]]; then
    printf '%08X\n' "0x${digits: -8}"
  elif [ -n "$identity" ] && [ -z "$uuid" ] && [[ "$fstype" =~ ^(vfat|exfat|ntfs)$ ]]; then
    echo 00000000
  else
    id=$(printf '%016x' "0x$(stat -f -c %i /)")
    printf '%08X\n' $(( 0x${id:0:8} ^ 0x${id:8:8} ))
  fi
}
