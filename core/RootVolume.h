#pragma once

// The serial number of the system volume (the one that holds "/") on Linux, in the order the steps are tried:
// the device of "/" (RootDevice), the filesystem's identity (VolumeIdentity), the identity's number
// (IdentitySerial), and the kernel's filesystem ID as the last resort (StatfsSerial).

#include <cstdint>
#include <string>

namespace nomer {

// Where the system keeps what is read; tests point these at a tree of their own.
struct SystemPaths {
    std::string root = "/";
    std::string mountInfo = "/proc/self/mountinfo";
    std::string diskByUuid = "/dev/disk/by-uuid";
};

std::uint32_t RootVolumeSerial(const SystemPaths& paths);

} // namespace nomer
