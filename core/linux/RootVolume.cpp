#include "core/linux/RootVolume.h"

#include "core/IdentitySerial.h"
#include "core/linux/IdentitySources.h"
#include "core/linux/RootMount.h"
#include "core/linux/StatfsSerial.h"

#include <sys/sysmacros.h>

#include <optional>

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

// The kernel's answer for a filesystem that keeps its identity in memory; nothing where it has none to give.
std::optional<std::uint32_t> SerialFromKernel(const SystemPaths& paths, const RootMount& mount)
{
    // The kernel's answer stands: what it holds is what the disk says, whatever the device does now.
    if (const auto identity = KernelIdentity(paths.root, mount.type)) {
        if (const auto serial = SerialFromIdentity(*identity))
            return *serial;
        return SerialFromStatfs(paths.root);
    }
    // A filesystem that lives on no device has none to ask, and its ID is in memory too.
    if (!mount.LivesOnDevice())
        return SerialFromStatfs(paths.root);
    return std::nullopt;
}

} // namespace

std::uint32_t RootVolumeSerial(const SystemPaths& paths, LimitedLookup& slowSources)
{
    const RootMount mount = FindRootMount(paths.root, paths.mountInfo);
    const bool inMemory = mount.AnswersFromMemory();
    // A stacked filesystem answers from memory too, but reaching it may wait on a layer below: on the thread. So
    // may one of unknown type (no statmount, no mount table), which may be anything, FUSE included; the kernel is
    // still asked first there, as it answers any user alike.
    const bool onThread = mount.ReachesLayersBelow() || mount.type.empty();
    if (inMemory && !onThread)
        if (const auto serial = SerialFromKernel(paths, mount))
            return *serial;
    return slowSources.Run([paths, mount, onThread] {
        if (onThread)
            if (const auto serial = SerialFromKernel(paths, mount))
                return *serial;
        return SerialFromDevice(paths, mount);
    });
}

} // namespace nomer
