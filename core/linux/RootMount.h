#pragma once

// Step 1 of the README's order (What "drive C:" means on Linux): which mount holds "/" as the kernel sees it for
// this process (RootMount) and what filesystem the kernel mounted there; and where step 3 starts, which block
// device holds it (FindBlockDevice).

#include "core/linux/FileDescriptor.h"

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

// Root's own mount, learnt without asking the filesystem itself: nothing here waits for a device, a FUSE daemon
// or a server.
struct RootMount {
    dev_t deviceNumber = 0; // stat's st_dev of root
    // From root's entry in the mount table; empty where no entry was found.
    std::string type;
    std::string source;
    std::string options; // the filesystem's own options ("user_id=0,group_id=0,..." for FUSE)
    // Whether this process and its mount namespace are in the initial user namespace, where a FUSE mount's
    // "user_id=0" is root; in a namespace that a user made, that user is 0 too. FindRootMount tells.
    bool initialUsers = true;

    // Whether the kernel itself answers for this filesystem from memory: a kernel filesystem on a block device,
    // btrfs, or one that lives in memory; not FUSE, not a network filesystem, not an unknown one.
    bool AnswersFromMemory() const;
    // Whether opening its top folder or asking its statfs goes on to the filesystems it is stacked on (overlayfs:
    // a lower layer alone, or an upper layer, may be FUSE or a network filesystem that does not answer).
    bool ReachesLayersBelow() const;
    // Whether the filesystem lives on a block device: one with a device number of its own, btrfs (whose mounts
    // only privileged processes make), or a FUSE filesystem that root mounted (user_id=0 among initialUsers). A
    // FUSE mount's source is text its mounter chose, and a tmpfs's names nothing it reads.
    bool LivesOnDevice() const;
};

// statx of root (its device number, its mount's ID), then the mount's type and source from statmount, or where
// the kernel lacks it, from the mount table file read up to root's entry.
RootMount FindRootMount(const std::string& root, const std::string& mountInfo);

// Which entry of the mount table is root's: its mount ID where the kernel tells it (statx), which also holds for
// btrfs, whose subvolumes show other device numbers than their mount's; otherwise its device number.
struct MountKey {
    std::optional<std::uint64_t> mountId;
    dev_t deviceNumber = 0;
};

struct MountEntry {
    std::string type;
    std::string source;
    std::string options;
};

// The entry of the mount table file that matches the key: by mount ID the one entry with that ID, read no
// further; by device number the last one.
std::optional<MountEntry> FindMountEntry(const std::string& mountInfo, const MountKey& key);

// The block device that holds the mount: the device number where its major is not 0; otherwise, where the
// filesystem LivesOnDevice, the mount's source, taken only when it is a block device node reached without
// following links. Looking at the source may wait on whatever filesystem its path crosses.
std::optional<BlockDevice> FindBlockDevice(const RootMount& mount);

// The node at path as an O_PATH descriptor, which opens nothing of a device, reached without following any link
// (only its last component on kernels before openat2); not open where that fails.
FileDescriptor OpenNodeWithoutLinks(const std::string& path);

} // namespace nomer
