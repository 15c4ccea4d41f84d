#pragma once

// Steps 2 and 3 of the README's order (What "drive C:" means on Linux): the sources of the filesystem's own
// identity (its type and UUID or serial, a VolumeIdentity): first what the kernel keeps in memory for the mounted
// filesystem (step 2), then what udev recorded about its device, the by-uuid link that points at the device, and
// last the device itself (step 3).

#include "core/IdentitySerial.h"
#include "core/linux/RootMount.h"

#include <optional>
#include <string>

#include <sys/types.h>

namespace nomer {

enum class ProbeStatus { Found, NothingFound, CannotOpen };

struct ProbeResult {
    ProbeStatus status = ProbeStatus::NothingFound;
    VolumeIdentity identity;
};

// The identity the kernel holds for the filesystem mounted at root, asked of the kernel alone: the FAT serial of
// vfat, btrfs's fsid, otherwise FS_IOC_GETFSUUID. A UUID of zeros comes back as an identity without a UUID.
// Nothing where the kernel has no answer. Any user may ask (through a folder in root on the same mount where
// root itself is closed to them); no device is read. An empty type (unknown) asks each question in turn. Call
// it on the window's thread only for a root whose mount AnswersFromMemory: opening a FUSE or network root asks
// its daemon or server.
std::optional<VolumeIdentity> KernelIdentity(const std::string& root, const std::string& type);

// TYPE and UUID as libblkid reads them from a device or an image file, opened read-only. Where it finds more
// than one filesystem (a stale signature beside the real one), mountedType, the type the kernel mounted, picks.
// For the tests, which probe image files made by mkfs; the program probes only ProbeBlockDevice's node.
ProbeResult ProbeVolumeIdentity(const std::string& path, const std::string& mountedType = {});
// The same from a block device: its node reached without links, and opened only as the very inode seen to be
// that block device (through /proc/self/fd; nothing without procfs).
ProbeResult ProbeBlockDevice(const BlockDevice& device, const std::string& mountedType = {});
// ID_FS_TYPE and ID_FS_UUID of udev's record of the block device, through libudev.
std::optional<VolumeIdentity> ReadUdevIdentity(dev_t deviceNumber);
// The link in diskByUuid whose target is this very block device; its name is the UUID.
std::optional<VolumeIdentity> FindUuidLink(const std::string& diskByUuid, dev_t deviceNumber);

// The sources that know the device in order: udev's record, the by-uuid link, then the device itself. These
// may read the device: never call this on the window's thread without a limit.
std::optional<VolumeIdentity> ReadVolumeIdentity(const BlockDevice& device, const std::string& diskByUuid,
                                                 const std::string& mountedType = {});

} // namespace nomer
