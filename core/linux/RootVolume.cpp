#include "core/linux/RootVolume.h"

#include "core/IdentitySerial.h"
#include "core/linux/RootDevice.h"
#include "core/linux/StatfsSerial.h"
#include "core/linux/VolumeIdentity.h"

#include <sys/sysmacros.h>

namespace nomer {

namespace {

// The sources that know the block device, then the kernel's filesystem ID.
std::uint32_t SerialFromDevice(const SystemPaths& paths, const RootMount& mount)
{
    if (const auto device = FindBlockDevice(mount))
        if (const auto identity = ReadVolumeIdentity(*device, paths.diskByUuid, mount.type))
            if (const auto serial = SerialFromIdentity(*identity))
                return *serial;
    return SerialFromStatfs(paths.root);
}

} // namespace

std::uint32_t RootVolumeSerial(const SystemPaths& paths, LimitedLookup& slowSources)
{
    const RootMount mount = FindRootMount(paths.root, paths.mountInfo);
    if (mount.AnswersFromMemory()) {
        // The kernel's answer stands: what it holds is what the disk says, whatever the device does now.
        if (const auto identity = KernelIdentity(paths.root, mount.type)) {
            if (const auto serial = SerialFromIdentity(*identity))
                return *serial;
            return SerialFromStatfs(paths.root);
        }
        // A filesystem in memory has no device to ask, and its ID is in memory too.
        if (major(mount.deviceNumber) == 0 && !mount.source.starts_with('/'))
            return SerialFromStatfs(paths.root);
    }
    return slowSources.Run([paths, mount] { return SerialFromDevice(paths, mount); });
}

} // namespace nomer
