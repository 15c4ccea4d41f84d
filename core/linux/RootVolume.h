#pragma once

// The serial number of the system volume (the one that holds "/") on Linux, in the order the steps are tried:
// root's mount (RootDevice), the filesystem's identity (VolumeIdentity), the identity's number (IdentitySerial),
// and the kernel's filesystem ID as the last resort (StatfsSerial).

#include "core/LimitedLookup.h"

#include <cstdint>
#include <string>

namespace nomer {

// Where the system keeps what is read; tests point these at a tree of their own.
struct SystemPaths {
    std::string root = "/";
    std::string mountInfo = "/proc/self/mountinfo";
    std::string diskByUuid = "/dev/disk/by-uuid";
};

// Where the kernel answers from memory (ext4, xfs, btrfs, vfat, tmpfs, ... on kernels that have the answer) the
// number comes straight from it. Every other source, which may wait on a device, a FUSE daemon or a server,
// runs through slowSources, within its limit.
std::uint32_t RootVolumeSerial(const SystemPaths& paths, LimitedLookup& slowSources);

} // namespace nomer
