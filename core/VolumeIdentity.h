#pragma once

// The second step: the filesystem's own identity (its type and UUID or serial) from the device, or where the
// device can't be opened, from what udev recorded about it, or from the by-uuid link that points at it.

#include "core/RootDevice.h"

#include <optional>
#include <string>

#include <sys/types.h>

namespace nomer {

struct VolumeIdentity {
    std::string type;
    std::string uuid;
};

enum class ProbeStatus { Found, NothingFound, CannotOpen };

struct ProbeResult {
    ProbeStatus status = ProbeStatus::NothingFound;
    VolumeIdentity identity;
};

// TYPE and UUID as libblkid reads them from a device or an image file, opened read-only.
ProbeResult ProbeVolumeIdentity(const std::string& path);
// The same from a block device, opened only if its path still names that very block device.
ProbeResult ProbeBlockDevice(const BlockDevice& device);
// ID_FS_TYPE and ID_FS_UUID of udev's record of the block device, through libudev.
std::optional<VolumeIdentity> ReadUdevIdentity(dev_t deviceNumber);
// The link in diskByUuid whose target is this very block device; its name is the UUID.
std::optional<VolumeIdentity> FindUuidLink(const std::string& diskByUuid, dev_t deviceNumber);

// The sources above in order: the device itself; where it can't be opened, udev's record, then the by-uuid link.
std::optional<VolumeIdentity> ReadVolumeIdentity(const BlockDevice& device, const std::string& diskByUuid);

} // namespace nomer
