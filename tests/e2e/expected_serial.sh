# The number the program should show, worked out without the program.

# The serial number of the volume that holds "/", worked out here with the system's own tools
# (util-linux's blkid, udev's record, coreutils' stat) by the README's steps 1 to 4, all but the vfat and ntfs3
# forms of step 4's kernel ID: those need a root on vfat or ntfs3, which a test machine doesn't have.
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
  if [ -b "$device" ] && [ "$(stat -c '%t:%T' "$device")" = "$(printf '%x:%x' "$major" "$minor")" ] &&
     (: <"$device") 2>/dev/null; then
    identity=$(blkid -p -o export "$device" 2>/dev/null || true)
  elif [ "$major" != 0 ] || [ -b "$device" ]; then
    if [ -e /run/udev/control ] && [ -r "/run/udev/data/b$major:$minor" ]; then
      identity=$(sed -n 's/^E:ID_FS_\(TYPE\|UUID\)=/\1=/p' "/run/udev/data/b$major:$minor")
    fi
    if [ -z "$identity" ]; then
      for link in /dev/disk/by-uuid/*; do
        [ -b "$link" ] && [ "$(stat -L -c '%t:%T' "$link")" = "$(printf '%x:%x' "$major" "$minor")" ] &&
          { identity="UUID=${link##*/}"; break; }
      done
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
