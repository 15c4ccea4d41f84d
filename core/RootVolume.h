#pragma once

// How the serial number of the system volume (the one that holds "/") is found on Linux:
// the mount of "/", the filesystem's own identity, and the kernel's filesystem ID as the last resort.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace nomer {

// Where the system keeps what is read; tests point these at a tree of their own.
struct SystemPaths {
    std::string mountInfo = "/proc/self/mountinfo";
    std::string sysDevBlock = "/sys/dev/block";
    std::string devDirectory = "/dev";
    std::string udevData = "/run/udev/data";
    std::string diskByUuid = "/dev/disk/by-uuid";
    std::string root = "/";
};

struct MountEntry {
    unsigned major = 0;
    unsigned minor = 0;
    std::string mountPoint;
    std::string fileSystemType;
    std::string source;
};

// Octal escapes as the kernel writes them ("\040" for a space); anything else stays as it is.
std::string UnescapeMountField(std::string_view field);
std::optional<MountEntry> ParseMountInfoLine(std::string_view line);
// The last mount on "/" wins: it is the one that covers all the others.
std::optional<MountEntry> FindRootMount(std::string_view mountInfo);

struct VolumeIdentity {
    std::string type;
    std::string uuid;
};

enum class ProbeStatus { Found, NothingFound, CannotOpen };

struct ProbeResult {
    ProbeStatus status = ProbeStatus::NothingFound;
    VolumeIdentity identity;
};

// Reads TYPE and UUID from a device or an image file, opened read-only.
ProbeResult ProbeVolumeIdentity(const std::string& device);
// udev's record of a block device: "E:ID_FS_TYPE=" and "E:ID_FS_UUID=".
std::optional<VolumeIdentity> ReadUdevIdentity(const SystemPaths& paths, dev_t device);
// The by-uuid link whose target is this very device number.
std::optional<VolumeIdentity> FindUuidLink(const SystemPaths& paths, dev_t device);

// The last 8 hex digits of the identity, dashes dropped; 0 for a FAT, exFAT or NTFS volume without a serial;
// nothing when the identity is not hexadecimal.
std::optional<std::uint32_t> SerialFromIdentity(const VolumeIdentity& identity);

// The kernel's view of the filesystem at path; throws Error when even that fails.
std::uint32_t SerialFromStatfs(const std::string& path);

std::uint32_t RootVolumeSerial(const SystemPaths& paths);

} // namespace nomer
