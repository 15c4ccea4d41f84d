#include "core/RootDevice.h"

#include "core/LibraryHandle.h"

#include <blkid/blkid.h>
#include <fcntl.h>
#include <libmount/libmount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace nomer {

namespace {

using MountTable = LibraryHandle<libmnt_table, mnt_unref_table>;
using MountIterator = LibraryHandle<libmnt_iter, mnt_free_iter>;
using DeviceName = LibraryHandle<char, ::free>;

// The kernel's name of the device is the name of the folder that /sys/dev/block/M:m links to; under /dev a "!"
// in it stands for a "/" (cciss!c0d0 is /dev/cciss/c0d0). One readlink: far cheaper than a walk through sysfs.
std::string DeviceNameFromSysfs(dev_t deviceNumber)
{
    const std::string link =
        "/sys/dev/block/" + std::to_string(major(deviceNumber)) + ":" + std::to_string(minor(deviceNumber));
    std::array<char, 4096> target;
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) == target.size())
        return {};
    std::string name(target.data(), static_cast<std::size_t>(length));
    name.erase(0, name.rfind('/') + 1);
    if (name.empty() || name == "." || name == "..")
        return {};
    std::replace(name.begin(), name.end(), '!', '/');
    return "/dev/" + name;
}

BlockDevice DeviceOfNumber(dev_t deviceNumber)
{
    std::string devicePath = DeviceNameFromSysfs(deviceNumber);
    if (devicePath.empty()) {
        // Without sysfs (a chroot that has /dev only), libblkid looks through /dev for a node with this number.
        DeviceName name(blkid_devno_to_devname(deviceNumber));
        if (name)
            devicePath = name.get();
    }
    // Whether that path really is the device is checked where it is opened.
    return BlockDevice{deviceNumber, devicePath};
}

std::optional<BlockDevice> DeviceOfMountSource(const std::string& mountInfo, const MountKey& key)
{
    const auto source = MountSource(mountInfo, key);
    // A source is only text the mounter chose: "tmpfs", "server:/export", or a path to anything at all.
    if (!source || !source->starts_with('/'))
        return std::nullopt;
    struct stat status {};
    if (::stat(source->c_str(), &status) != 0 || !S_ISBLK(status.st_mode))
        return std::nullopt;
    return BlockDevice{status.st_rdev, *source};
}

libmnt_fs* FindByMountId(libmnt_table* table, std::uint64_t mountId)
{
    MountIterator iterator(mnt_new_iter(MNT_ITER_BACKWARD));
    libmnt_fs* entry = nullptr;
    while (iterator && mnt_table_next_fs(table, iterator.get(), &entry) == 0)
        if (mnt_fs_get_id(entry) >= 0 && static_cast<std::uint64_t>(mnt_fs_get_id(entry)) == mountId)
            return entry;
    return nullptr;
}

} // namespace

std::optional<std::string> MountSource(const std::string& mountInfo, const MountKey& key)
{
    MountTable table(mnt_new_table_from_file(mountInfo.c_str()));
    if (!table)
        return std::nullopt;
    // By device number the last entry wins: it is the one that covers the others.
    libmnt_fs* entry = key.mountId ? FindByMountId(table.get(), *key.mountId)
                                   : mnt_table_find_devno(table.get(), key.deviceNumber, MNT_ITER_BACKWARD);
    const char* source = entry ? mnt_fs_get_source(entry) : nullptr;
    if (source == nullptr)
        return std::nullopt;
    return std::string(source);
}

std::optional<BlockDevice> FindRootDevice(const std::string& root, const std::string& mountInfo)
{
    struct statx status {};
    if (::statx(AT_FDCWD, root.c_str(), 0, STATX_BASIC_STATS | STATX_MNT_ID, &status) != 0)
        return std::nullopt;
    const dev_t deviceNumber = makedev(status.stx_dev_major, status.stx_dev_minor);
    if (status.stx_dev_major != 0)
        return DeviceOfNumber(deviceNumber);
    MountKey key{std::nullopt, deviceNumber};
    if (status.stx_mask & STATX_MNT_ID)
        key.mountId = status.stx_mnt_id;
    return DeviceOfMountSource(mountInfo, key);
}

} // namespace nomer
