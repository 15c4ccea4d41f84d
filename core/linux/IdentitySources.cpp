#include "core/linux/IdentitySources.h"

#include "core/LibraryHandle.h"
#include "core/linux/FileDescriptor.h"
#include "core/linux/FilesystemType.h"
#include "core/linux/KernelInterfaces.h"

#include <blkid/blkid.h>
#include <dirent.h>
#include <fcntl.h>
#include <libudev.h>
#include <linux/btrfs.h>
#include <linux/magic.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace nomer {

namespace {

using Probe = LibraryHandle<blkid_struct_probe, blkid_free_probe>;
using Directory = LibraryHandle<DIR, ::closedir>;
using UdevContext = LibraryHandle<udev, udev_unref>;
using UdevQueue = LibraryHandle<udev_queue, udev_queue_unref>;
using UdevDevice = LibraryHandle<udev_device, udev_device_unref>;

// Never waits for a writer, never becomes the controlling terminal: a path may name something else than a disk.
constexpr int ReadOnlyFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

std::string LookupValue(blkid_probe probe, const char* name)
{
    const char* value = nullptr;
    std::size_t length = 0;
    if (blkid_probe_lookup_value(probe, name, &value, &length) != 0 || value == nullptr)
        return {};
    // libblkid counts the terminating zero in the length.
    return std::string(value, length > 0 && value[length - 1] == '\0' ? length - 1 : length);
}

// The names libblkid gives the filesystems the kernel mounts under these types: the ext4 driver also mounts ext2
// and ext3, ntfs3 mounts ntfs. Nothing for FUSE, whose type does not say which filesystem its daemon reads.
std::vector<std::string> ProbeTypesOf(const std::string& mountedType)
{
    if (mountedType == "ext2" || mountedType == "ext3" || mountedType == "ext4")
        return {"ext2", "ext3", "ext4"};
    if (mountedType == "ntfs3")
        return {"ntfs"};
    if (mountedType == "msdos")
        return {"vfat"};
    if (mountedType.empty() || mountedType.starts_with("fuse"))
        return {};
    return {mountedType};
}

// 0: one filesystem found; 1: none; negative: more than one (ambivalent) or an error. libblkid 2.38 answers -2
// for more than one, 2.41 -1 as for an error, so any failure where the kernel's mounted type names a
// filesystem is probed again for that type alone.
int SafeProbe(blkid_probe probe, const std::string& mountedType)
{
    const int result = blkid_do_safeprobe(probe);
    std::vector<std::string> types = ProbeTypesOf(mountedType);
    if (result >= 0 || types.empty())
        return result;
    std::vector<char*> names;
    for (auto& type : types)
        names.push_back(type.data());
    names.push_back(nullptr);
    if (blkid_probe_filter_superblocks_type(probe, BLKID_FLTR_ONLYIN, names.data()) != 0)
        return result;
    return blkid_do_safeprobe(probe);
}

ProbeResult ProbeOpenVolume(const FileDescriptor& file, const std::string& mountedType)
{
    Probe probe(blkid_new_probe());
    if (!probe || blkid_probe_set_device(probe.get(), file.Get(), 0, 0) != 0)
        return {ProbeStatus::NothingFound, {}};
    blkid_probe_enable_superblocks(probe.get(), 1);
    blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_TYPE | BLKID_SUBLKS_UUID);
    if (SafeProbe(probe.get(), mountedType) != 0)
        return {ProbeStatus::NothingFound, {}};
    VolumeIdentity identity{LookupValue(probe.get(), "TYPE"), LookupValue(probe.get(), "UUID")};
    if (identity.type.empty() && identity.uuid.empty())
        return {ProbeStatus::NothingFound, {}};
    return {ProbeStatus::Found, std::move(identity)};
}

// Written as libblkid writes the same identity: a UUID's 16 bytes as 8-4-4-4-12 lower-case digits, other
// lengths as one run of digits; zeros only are no UUID at all, as libblkid has it.
std::string UuidText(const std::uint8_t* bytes, std::size_t length)
{
    if (std::all_of(bytes, bytes + length, [](std::uint8_t byte) { return byte == 0; }))
        return {};
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        if (length == 16 && (i == 4 || i == 6 || i == 8 || i == 10))
            text.push_back('-');
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        text.append(digits, 2);
    }
    return text;
}

std::string PropertyValue(udev_device* device, const char* name)
{
    const char* value = udev_device_get_property_value(device, name);
    return value ? std::string(value) : std::string();
}

// Which mount a path or descriptor is on, from what the kernel holds (never asking a FUSE daemon or a server):
// its mount ID, or where the kernel tells none, its device number.
std::optional<std::pair<bool, std::uint64_t>> MountOf(int at, const char* path, int flags)
{
    struct statx status = {};
    if (::statx(at, path, flags | AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, STATX_MNT_ID, &status) != 0)
        return std::nullopt;
    if (status.stx_mask & STATX_MNT_ID)
        return std::pair{true, status.stx_mnt_id};
    return std::pair{false, static_cast<std::uint64_t>(makedev(status.stx_dev_major, status.stx_dev_minor))};
}

// The kernel answers only through an opened folder. Where root's top folder is closed to this user (mode 0711),
// a folder in it that they may open, on the very same mount, asks the same filesystem.
FileDescriptor OpenFolderOfRootMount(const std::string& root)
{
    FileDescriptor directory(::open(root.c_str(), ReadOnlyFlags | O_DIRECTORY));
    if (directory.IsOpen() || errno != EACCES)
        return directory;
    const auto rootMount = MountOf(AT_FDCWD, root.c_str(), 0);
    if (!rootMount)
        return directory;
    for (const char* name : {"usr", "etc", "var", "opt", "home", "srv", "tmp"}) {
        const std::string path = root + (root.ends_with('/') ? "" : "/") + name;
        if (MountOf(AT_FDCWD, path.c_str(), 0) != rootMount)
            continue;
        directory.Reset(::open(path.c_str(), ReadOnlyFlags | O_DIRECTORY | O_NOFOLLOW));
        // The folder opened is the one looked at: still on root's mount.
        if (directory.IsOpen() && MountOf(directory.Get(), "", AT_EMPTY_PATH) == rootMount)
            return directory;
    }
    return {};
}

} // namespace

std::optional<VolumeIdentity> KernelIdentity(const std::string& root, const std::string& type)
{
    const FileDescriptor directory = OpenFolderOfRootMount(root);
    if (!directory.IsOpen())
        return std::nullopt;
    // Where the type is unknown (no statmount, no /proc) each filesystem's own question is asked in turn: the
    // others refuse it.
    const bool unknown = type.empty();
    if (unknown || type == "vfat" || type == "msdos") {
        // The driver's copy of the boot sector's serial, written as libblkid writes it: 1234-ABCD.
        std::uint32_t serial = 0;
        if (::ioctl(directory.Get(), FAT_IOCTL_GET_VOLUME_ID, &serial) == 0) {
            char text[10];
            std::snprintf(text, sizeof text, "%04X-%04X", serial >> 16, serial & 0xFFFFu);
            return VolumeIdentity{"vfat", serial != 0 ? std::string(text) : std::string()};
        }
        // The generic answer holds the same four bytes in the boot sector's (little-endian) order, which would
        // read as another number: the device is asked instead.
        if (!unknown)
            return std::nullopt;
    }
    if (unknown || type == "btrfs") {
        // btrfs answers FS_IOC_GETFSUUID with nothing, but tells its fsid to anyone.
        btrfs_ioctl_fs_info_args info{};
        if (::ioctl(directory.Get(), BTRFS_IOC_FS_INFO, &info) == 0)
            return VolumeIdentity{"btrfs", UuidText(info.fsid, sizeof info.fsid)};
    }
    kernel::FsUuid uuid{};
    if (::ioctl(directory.Get(), kernel::GetFsUuid, &uuid) != 0 || uuid.length > sizeof uuid.uuid)
        return std::nullopt;
    return VolumeIdentity{type, UuidText(uuid.uuid, uuid.length)};
}

ProbeResult ProbeVolumeIdentity(const std::string& path, const std::string& mountedType)
{
    FileDescriptor file(::open(path.c_str(), ReadOnlyFlags));
    if (!file.IsOpen())
        return {ProbeStatus::CannotOpen, {}};
    return ProbeOpenVolume(file, mountedType);
}

ProbeResult ProbeBlockDevice(const BlockDevice& device, const std::string& mountedType)
{
    // Opening some devices does something (a watchdog starts, a tape rewinds): the node is found once, without
    // opening anything, and only the very inode seen to be that block device is opened, through the kernel's
    // record of that descriptor. A path resolved twice could lead somewhere else the second time.
    if (device.devicePath.empty())
        return {ProbeStatus::CannotOpen, {}};
    const FileDescriptor node = OpenNodeWithoutLinks(device.devicePath);
    struct stat status = {};
    if (!node.IsOpen() || ::fstat(node.Get(), &status) != 0 || !S_ISBLK(status.st_mode) ||
        status.st_rdev != device.deviceNumber)
        return {ProbeStatus::CannotOpen, {}};
    // The record is read through a folder seen to be procfs: in a chroot "/proc" may be anyone's folder of links.
    const FileDescriptor records(::open("/proc/self/fd", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct statfs filesystem = {};
    if (!records.IsOpen() || ::fstatfs(records.Get(), &filesystem) != 0 ||
        FilesystemType(filesystem) != PROC_SUPER_MAGIC)
        return {ProbeStatus::CannotOpen, {}};
    FileDescriptor file(::openat(records.Get(), std::to_string(node.Get()).c_str(), ReadOnlyFlags));
    struct stat opened = {};
    if (!file.IsOpen() || ::fstat(file.Get(), &opened) != 0 || opened.st_dev != status.st_dev ||
        opened.st_ino != status.st_ino)
        return {ProbeStatus::CannotOpen, {}};
    return ProbeOpenVolume(file, mountedType);
}

std::optional<VolumeIdentity> ReadUdevIdentity(dev_t deviceNumber)
{
    UdevContext context(udev_new());
    if (!context)
        return std::nullopt;
    // Without udev there is no record, and looking a device up walks sysfs with dozens of system calls.
    UdevQueue queue(udev_queue_new(context.get()));
    if (!queue || !udev_queue_get_udev_is_active(queue.get()))
        return std::nullopt;
    UdevDevice device(udev_device_new_from_devnum(context.get(), 'b', deviceNumber));
    if (!device)
        return std::nullopt;
    VolumeIdentity identity{PropertyValue(device.get(), "ID_FS_TYPE"), PropertyValue(device.get(), "ID_FS_UUID")};
    if (identity.type.empty() && identity.uuid.empty())
        return std::nullopt;
    return identity;
}

std::optional<VolumeIdentity> FindUuidLink(const std::string& diskByUuid, dev_t deviceNumber)
{
    Directory directory(::opendir(diskByUuid.c_str()));
    if (!directory)
        return std::nullopt;
    while (const dirent* entry = ::readdir(directory.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat target = {};
        if (::stat((diskByUuid + "/" + name).c_str(), &target) == 0 && S_ISBLK(target.st_mode) &&
            target.st_rdev == deviceNumber)
            return VolumeIdentity{{}, name};
    }
    return std::nullopt;
}

std::optional<VolumeIdentity> ReadVolumeIdentity(const BlockDevice& device, const std::string& diskByUuid,
                                                 const std::string& mountedType)
{
    // udev and the link first: any user can read them, so that every user sees the number root sees.
    if (auto identity = ReadUdevIdentity(device.deviceNumber))
        return identity;
    if (auto identity = FindUuidLink(diskByUuid, device.deviceNumber))
        return identity;
    auto probe = ProbeBlockDevice(device, mountedType);
    if (probe.status == ProbeStatus::Found)
        return std::move(probe.identity);
    return std::nullopt;
}

} // namespace nomer
