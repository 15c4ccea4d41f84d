#pragma once

// The serial number of the system volume (the one that holds "/") on Linux, in the README's order of steps:
// root's mount (1, RootMount), the filesystem's identity (2 and 3, IdentitySources), the identity's number
// (3a to 3d, IdentitySerial), the kernel's filesystem ID as the last resort (4, StatfsSerial), else the error (5).

#include "core/linux/LimitedLookup.h"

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
