#pragma once

// The first step towards drive C:'s number: which block device holds "/" as the kernel sees it for this process.

#include <cstdint>
#include <optional>
#include <string>

#include <sys/types.h>

namespace nomer {

struct BlockDevice {
    dev_t deviceNumber = 0;
    // Empty when the device number has no node the system can name.
    std::string devicePath;
};

// The device of root (stat's st_dev). A number with major 0 belongs to no block device (btrfs, overlayfs, tmpfs,
// network filesystems): then the mount table's entry for root's own mount names the source, taken only when it
// is a block device. Nothing when no block device holds root.
std::optional<BlockDevice> FindRootDevice(const std::string& root, const std::string& mountInfo);

// Which entry of the mount table is root's: its mount ID where the kernel tells it (statx), which also holds for
// btrfs, whose subvolumes show other device numbers than their mount's; otherwise its device number.
struct MountKey {
    std::optional<std::uint64_t> mountId;
    dev_t deviceNumber = 0;
};

// The source of the last entry in the mount table file that matches the key, as libmount reads it.
std::optional<std::string> MountSource(const std::string& mountInfo, const MountKey& key);

} // namespace nomer
