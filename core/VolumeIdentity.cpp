#include "core/VolumeIdentity.h"

#include "core/FileDescriptor.h"
#include "core/LibraryHandle.h"

#include <blkid/blkid.h>
#include <dirent.h>
#include <fcntl.h>
#include <libudev.h>
#include <sys/stat.h>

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

ProbeResult ProbeOpenVolume(const FileDescriptor& file)
{
    Probe probe(blkid_new_probe());
    if (!probe || blkid_probe_set_device(probe.get(), file.Get(), 0, 0) != 0)
        return {ProbeStatus::NothingFound, {}};
    blkid_probe_enable_superblocks(probe.get(), 1);
    blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_TYPE | BLKID_SUBLKS_UUID);
    // 0: one filesystem found; 1: none; -2: more than one (ambiguous); -1: an error. Only the first names a volume.
    if (blkid_do_safeprobe(probe.get()) != 0)
        return {ProbeStatus::NothingFound, {}};
    VolumeIdentity identity{LookupValue(probe.get(), "TYPE"), LookupValue(probe.get(), "UUID")};
    if (identity.type.empty() && identity.uuid.empty())
        return {ProbeStatus::NothingFound, {}};
    return {ProbeStatus::Found, std::move(identity)};
}

std::string PropertyValue(udev_device* device, const char* name)
{
    const char* value = udev_device_get_property_value(device, name);
    return value ? std::string(value) : std::string();
}

} // namespace

ProbeResult ProbeVolumeIdentity(const std::string& path)
{
    FileDescriptor file(::open(path.c_str(), ReadOnlyFlags));
    if (!file.IsOpen())
        return {ProbeStatus::CannotOpen, {}};
    return ProbeOpenVolume(file);
}

ProbeResult ProbeBlockDevice(const BlockDevice& device)
{
    // Opening some devices does something (a watchdog starts, a tape rewinds): look before opening, and look
    // again at what was opened, in case the path changed in between.
    const auto isThatDevice = [&](const struct stat& status) {
        return S_ISBLK(status.st_mode) && status.st_rdev == device.deviceNumber;
    };
    struct stat status {};
    if (device.devicePath.empty() || ::stat(device.devicePath.c_str(), &status) != 0 || !isThatDevice(status))
        return {ProbeStatus::CannotOpen, {}};
    FileDescriptor file(::open(device.devicePath.c_str(), ReadOnlyFlags));
    if (!file.IsOpen() || ::fstat(file.Get(), &status) != 0 || !isThatDevice(status))
        return {ProbeStatus::CannotOpen, {}};
    return ProbeOpenVolume(file);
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
        struct stat target {};
        if (::stat((diskByUuid + "/" + name).c_str(), &target) == 0 && S_ISBLK(target.st_mode) &&
            target.st_rdev == deviceNumber)
            return VolumeIdentity{{}, name};
    }
    return std::nullopt;
}

std::optional<VolumeIdentity> ReadVolumeIdentity(const BlockDevice& device, const std::string& diskByUuid)
{
    auto probe = ProbeBlockDevice(device);
    if (probe.status == ProbeStatus::Found)
        return std::move(probe.identity);
    if (probe.status == ProbeStatus::NothingFound)
        return std::nullopt;
    if (auto identity = ReadUdevIdentity(device.deviceNumber))
        return identity;
    return FindUuidLink(diskByUuid, device.deviceNumber);
}

} // namespace nomer
