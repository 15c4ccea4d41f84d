#include "core/linux/RootMount.h"

#include "core/LibraryHandle.h"
#include "core/linux/FileDescriptor.h"
#include "core/linux/KernelInterfaces.h"

#include <blkid/blkid.h>
#include <fcntl.h>
#include <linux/nsfs.h>
#include <linux/openat2.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace nomer {

namespace {

using DeviceName = LibraryHandle<char, ::free>;

// The kernel's name of the device is the name of the folder that /sys/dev/block/M:m links to; under /dev a "!"
// in it stands for a "/" (cciss!c0d0 is /dev/cciss/c0d0). One readlink: far cheaper than a walk through sysfs.
std::string DeviceNameFromSysfs(dev_t deviceNumber)
{
    const std::string link =
        "/sys/dev/block/" + std::to_string(major(deviceNumber)) + ":" + std::to_string(minor(deviceNumber));
    std::array<char, 4096> target;
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) == target.size())
        return {};
    std::string name(target.data(), static_cast<std::size_t>(length));
    name.erase(0, name.rfind('/') + 1);
    if (name.empty() || name == "." || name == "..")
        return {};
    std::replace(name.begin(), name.end(), '!', '/');
    return "/dev/" + name;
}

BlockDevice DeviceOfNumber(dev_t deviceNumber)
{
    std::string devicePath = DeviceNameFromSysfs(deviceNumber);
    if (devicePath.empty()) {
        // Without sysfs (a chroot that has /dev only), libblkid looks through /dev for a node with this number.
        DeviceName name(blkid_devno_to_devname(deviceNumber));
        if (name)
            devicePath = name.get();
    }
    // Whether that path really is the device is checked where it is opened.
    return BlockDevice{deviceNumber, devicePath};
}

// The mount table writes a space, tab, newline and backslash in a field as \040, \011, \012 and \134.
std::string Unescaped(std::string_view field)
{
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto isOctal = [&](std::size_t at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
        if (field[i] == '\\' && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
            text.push_back(
                static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
            i += 3;
        } else {
            text.push_back(field[i]);
        }
    }
    return text;
}

// One line of the table: "ID PARENT MAJOR:MINOR ROOT MOUNTPOINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPEROPTIONS".
struct MountLine {
    std::uint64_t mountId = 0;
    dev_t deviceNumber = 0;
    MountEntry entry;
};

std::optional<MountLine> ParseMountLine(std::string_view line)
{
    std::vector<std::string_view> fields;
    for (std::size_t start = 0; start <= line.size();) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    const auto separator = std::find(fields.begin() + std::min<std::size_t>(fields.size(), 6), fields.end(), "-");
    if (fields.size() < 6 || fields.end() - separator < 3)
        return std::nullopt;
    const std::string_view options = fields.end() - separator > 3 ? separator[3] : std::string_view();
    MountLine parsed;
    unsigned int major = 0;
    unsigned int minor = 0;
    const std::string_view numbers = fields[2];
    const std::size_t colon = numbers.find(':');
    if (std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), parsed.mountId).ec != std::errc() ||
        colon == std::string_view::npos ||
        std::from_chars(numbers.data(), numbers.data() + colon, major).ec != std::errc() ||
        std::from_chars(numbers.data() + colon + 1, numbers.data() + numbers.size(), minor).ec != std::errc())
        return std::nullopt;
    parsed.deviceNumber = makedev(major, minor);
    parsed.entry = MountEntry{Unescaped(separator[1]), Unescaped(separator[2]), Unescaped(options)};
    return parsed;
}

// statmount by the mount's unique ID: the type and source without reading the table. Nothing where the kernel
// lacks it or leaves the source out; then the mount's older ID, for the table.
std::optional<MountEntry> StatmountEntry(std::uint64_t uniqueId, std::optional<std::uint64_t>& oldId)
{
    // Room for the fixed part and the two strings; a source longer than that is read from the table instead.
    alignas(kernel::Statmount) std::array<char, sizeof(kernel::Statmount) + 4096> buffer{};
    const kernel::MountIdRequest request{kernel::MountIdRequestSize, 0, uniqueId,
                                         kernel::StatmountMountBasic | kernel::StatmountFsType |
                                             kernel::StatmountSbSource | kernel::StatmountMntOpts};
    if (::syscall(kernel::StatmountSyscall, &request, buffer.data(), buffer.size(), 0) != 0)
        return std::nullopt;
    kernel::Statmount answer;
    std::memcpy(&answer, buffer.data(), sizeof answer);
    if (answer.mask & kernel::StatmountMountBasic)
        oldId = answer.mountIdOld;
    const std::uint64_t wanted = kernel::StatmountFsType | kernel::StatmountSbSource;
    const auto text = [&](std::uint32_t offset) {
        const char* strings = buffer.data() + sizeof answer;
        return std::string(strings + offset, ::strnlen(strings + offset, buffer.size() - sizeof answer - offset));
    };
    const std::size_t room = buffer.size() - sizeof answer;
    if ((answer.mask & wanted) != wanted || answer.fsType >= room || answer.sbSource >= room)
        return std::nullopt;
    MountEntry entry{text(answer.fsType), text(answer.sbSource), {}};
    // Whoever mounted a FUSE filesystem is in its options; a kernel that leaves them out has the table tell them.
    if ((answer.mask & kernel::StatmountMntOpts) && answer.mountOptions < room)
        entry.options = text(answer.mountOptions);
    else if (entry.type.starts_with("fuse"))
        return std::nullopt;
    return entry;
}

// The initial user namespace maps every ID to itself; the mount namespace's owner is found by NS_GET_USERNS.
// Anything that can't be read counts as a namespace of a user's: a user can hide /proc in their own.
bool InInitialUserNamespace()
{
    const FileDescriptor map(::open("/proc/self/uid_map", O_RDONLY | O_CLOEXEC | O_NOCTTY));
    std::array<char, 256> text{};
    if (!map.IsOpen())
        return false;
    const ssize_t length = ::read(map.Get(), text.data(), text.size() - 1);
    if (length <= 0)
        return false;
    std::vector<std::string_view> fields;
    const std::string_view all(text.data(), static_cast<std::size_t>(length));
    for (std::size_t start = all.find_first_not_of(" \n"); start != std::string_view::npos;) {
        const std::size_t end = std::min(all.find_first_of(" \n", start), all.size());
        fields.push_back(all.substr(start, end - start));
        start = all.find_first_not_of(" \n", end);
    }
    if (fields != std::vector<std::string_view>{"0", "0", "4294967295"})
        return false;
    const FileDescriptor mounts(::open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC));
    const FileDescriptor users(::open("/proc/self/ns/user", O_RDONLY | O_CLOEXEC));
    if (!mounts.IsOpen() || !users.IsOpen())
        return false;
    const FileDescriptor owner(::ioctl(mounts.Get(), NS_GET_USERNS));
    struct stat ownerStatus = {};
    struct stat usersStatus = {};
    return owner.IsOpen() && ::fstat(owner.Get(), &ownerStatus) == 0 && ::fstat(users.Get(), &usersStatus) == 0 &&
           ownerStatus.st_dev == usersStatus.st_dev && ownerStatus.st_ino == usersStatus.st_ino;
}

// Only a FUSE mount's options name its mounter.
RootMount WithItsUsers(RootMount mount)
{
    mount.initialUsers = !mount.type.starts_with("fuse") || InInitialUserNamespace();
    return mount;
}

} // namespace

std::optional<MountEntry> FindMountEntry(const std::string& mountInfo, const MountKey& key)
{
    FileDescriptor file(::open(mountInfo.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!file.IsOpen())
        return std::nullopt;
    // Read in blocks and parsed line by line, so that a long table is read only up to root's entry.
    std::optional<MountEntry> found;
    std::string pending;
    std::array<char, 16384> block;
    for (;;) {
        const ssize_t count = ::read(file.Get(), block.data(), block.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        pending.append(block.data(), static_cast<std::size_t>(count));
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
            const auto line = ParseMountLine(std::string_view(pending).substr(start, end - start));
            if (!line)
                continue;
            if (key.mountId && line->mountId == *key.mountId)
                return line->entry;
            // By device number the last entry wins: it is the one that covers the others.
            if (!key.mountId && line->deviceNumber == key.deviceNumber)
                found = line->entry;
        }
        pending.erase(0, start);
    }
    return found;
}

RootMount FindRootMount(const std::string& root, const std::string& mountInfo)
{
    RootMount mount;
    // AT_STATX_DONT_SYNC and no attribute asked for: the kernel answers from what it holds, without asking a FUSE
    // daemon or a server, which may not answer.
    struct statx status = {};
    if (::statx(AT_FDCWD, root.c_str(), AT_STATX_DONT_SYNC, kernel::StatxMountIdUnique | STATX_MNT_ID, &status) != 0)
        return mount;
    mount.deviceNumber = makedev(status.stx_dev_major, status.stx_dev_minor);
    MountKey key{std::nullopt, mount.deviceNumber};
    if (status.stx_mask & kernel::StatxMountIdUnique) {
        if (auto entry = StatmountEntry(status.stx_mnt_id, key.mountId)) {
            mount.type = std::move(entry->type);
            mount.source = std::move(entry->source);
            mount.options = std::move(entry->options);
            return WithItsUsers(std::move(mount));
        }
        // Without statmount the table is searched by the older ID, which only another statx tells.
        if (!key.mountId && ::statx(AT_FDCWD, root.c_str(), AT_STATX_DONT_SYNC, STATX_MNT_ID, &status) == 0 &&
            (status.stx_mask & STATX_MNT_ID))
            key.mountId = status.stx_mnt_id;
    } else if (status.stx_mask & STATX_MNT_ID) {
        key.mountId = status.stx_mnt_id;
    }
    if (auto entry = FindMountEntry(mountInfo, key)) {
        mount.type = std::move(entry->type);
        mount.source = std::move(entry->source);
        mount.options = std::move(entry->options);
    }
    return WithItsUsers(std::move(mount));
}

bool RootMount::AnswersFromMemory() const
{
    if (type.empty() || type.starts_with("fuse"))
        return false;
    if (major(deviceNumber) != 0)
        return true;
    for (const char* inMemory : {"btrfs", "tmpfs", "ramfs", "overlay"})
        if (type == inMemory)
            return true;
    return false;
}

bool RootMount::ReachesLayersBelow() const
{
    return type == "overlay";
}

bool RootMount::LivesOnDevice() const
{
    if (major(deviceNumber) != 0 || type == "btrfs")
        return true;
    if (!type.starts_with("fuse") || !initialUsers)
        return false;
    // The kernel writes the mounter's user ID into a FUSE mount's options; fusermount, through which users mount,
    // puts theirs there.
    for (std::size_t start = 0; start <= options.size();) {
        const std::size_t end = std::min(options.find(',', start), options.size());
        if (std::string_view(options).substr(start, end - start) == "user_id=0")
            return true;
        start = end + 1;
    }
    return false;
}

FileDescriptor OpenNodeWithoutLinks(const std::string& path)
{
    open_how how{};
    how.flags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    FileDescriptor node(static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how)));
    if (!node.IsOpen() && errno == ENOSYS)
        node.Reset(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    return node;
}

std::optional<BlockDevice> FindBlockDevice(const RootMount& mount)
{
    if (major(mount.deviceNumber) != 0)
        return DeviceOfNumber(mount.deviceNumber);
    // A source is only text the mounter chose: "tmpfs", "server:/export", or a path to anything at all. It is
    // believed only where a privileged mounter chose it, and only as the node it names itself.
    if (!mount.LivesOnDevice() || !mount.source.starts_with('/'))
        return std::nullopt;
    const FileDescriptor node = OpenNodeWithoutLinks(mount.source);
    struct stat status = {};
    if (!node.IsOpen() || ::fstat(node.Get(), &status) != 0 || !S_ISBLK(status.st_mode))
        return std::nullopt;
    return BlockDevice{status.st_rdev, mount.source};
}

} // namespace nomer
