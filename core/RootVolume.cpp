/*
 * Chains the lookups so that a missing device, a missing identity or one that yields no number
 * falls back to statfs.
 */
#include "core/RootVolume.h"

#include "core/IdentitySerial.h"
#include "core/RootDevice.h"
#include "core/StatfsSerial.h"
#include "core/VolumeIdentity.h"

namespace nomer {

std::uint32_t RootVolumeSerial(const SystemPaths& paths)
{
    const auto device = FindRootDevice(paths.root, paths.mountInfo);
    if (!device)
        return SerialFromStatfs(paths.root);
    const auto identity = ReadVolumeIdentity(*device, paths.diskByUuid);
    if (!identity)
        return SerialFromStatfs(paths.root);
    // This tests for presence, not value, so a serial of 0 is returned as found.
    if (const auto serial = SerialFromIdentity(*identity))
        return *serial;
    return SerialFromStatfs(paths.root);
}

} // namespace nomer
