#include "core/linux/SaveTarget.h"

#include "core/linux/FilesystemType.h"
#include "core/linux/PendingName.h"
#include "core/linux/SaveCalls.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sched.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace nomer {

namespace {

constexpr int ReplacedFileAttempts = 100;

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Finds the folder and name that hold the opened file. Reached through a link, the file's own name comes from
// the kernel's record of the descriptor in /proc, believed only where it leads back to the very same file; a
// forged or missing /proc, or a name that moved, leaves the file unlocated (it is then written where it is).
// False where another save has replaced the file meanwhile: the name (not a link) holds another file now, or
// the file waits under that save's temporary name to be removed.
bool Locate(SaveTarget& target)
{
    struct stat own = {};
    if (::fstatat(target.folder.Get(), target.name.c_str(), &own, AT_SYMLINK_NOFOLLOW) == 0) {
        if (IsSameFile(own, target.status)) {
            target.located = true;
            return true;
        }
        if (!S_ISLNK(own.st_mode))
            return false;
    }
    std::string path(PATH_MAX, '\0');
    const std::string self = "/proc/self/fd/" + std::to_string(target.file.Get());
    const ssize_t length = ::readlink(self.c_str(), path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size() || path[0] != '/')
        return true;
    path.resize(static_cast<std::size_t>(length));
    const std::string name = NameOf(path);
    if (IsTemporaryName(name))
        return false;
    FileDescriptor folder(::open(FolderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen() || ::fstatat(folder.Get(), name.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0 ||
        !IsSameFile(own, target.status))
        return true;
    target.folder = std::move(folder);
    target.name = name;
    target.located = true;
    return true;
}

// The kernel's own interfaces shown as files: writing one changes the system (a hostname, a setting, a cgroup's
// limits), whatever a failure says afterwards. Told apart by their filesystem's type; those written as numbers
// have no name in the installed headers (configfs, fusectl, mqueue, resctrl, rpc_pipefs, nfsd, xenfs,
// functionfs).
bool OnPseudoFilesystem(int descriptor)
{
    constexpr std::uint32_t Pseudo[] = {
        PROC_SUPER_MAGIC, SYSFS_MAGIC,        CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC, DEBUGFS_MAGIC,  TRACEFS_MAGIC,
        SECURITYFS_MAGIC, SELINUX_MAGIC,      SMACK_MAGIC,        BPF_FS_MAGIC,        PSTOREFS_MAGIC, EFIVARFS_MAGIC,
        BINFMTFS_MAGIC,   DEVPTS_SUPER_MAGIC, NSFS_MAGIC,         0x62656570,          0x65735543,     0x19800202,
        0x07655821,       0x67596969,         0x6e667364,         0xabba1974,          0x0a647361};
    struct statfs filesystem = {};
    return ::fstatfs(descriptor, &filesystem) == 0 &&
           std::find(std::begin(Pseudo), std::end(Pseudo), FilesystemType(filesystem)) != std::end(Pseudo);
}

// The folder where the kernel would make the file that a link to nothing names, the link's own target first and
// then each link that leads on from it, as the kernel follows them; not open where that can't be told. Asked only
// once the kernel itself has followed these links, with its protections, and found nothing at their end; what it
// finds can only refuse the save, never let through what the kernel would refuse.
FileDescriptor FolderOfLinkedNewFile(int folder, const std::string& name)
{
    FileDescriptor holder;
    std::string link = name;
    for (int step = 0; step < 40; ++step) {
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlinkat(folder, link.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
            return {};
        target.resize(static_cast<std::size_t>(length));
        holder.Reset(::openat(folder, FolderOf(target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!holder.IsOpen())
            return {};
        folder = holder.Get();
        link = NameOf(target);
        struct stat own = {};
        if (::fstatat(folder, link.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(own.st_mode))
            return holder;
    }
    return {};
}

} // namespace

SaveTarget OpenTarget(const std::string& path)
{
    if (path.empty())
        Fail(SaveStep::Create, ENOENT);
    SaveTarget target;
    target.folder.Reset(::open(FolderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    target.name = NameOf(path);
    if (!target.folder.IsOpen())
        Fail(SaveStep::Create, errno);
    if (target.name.empty() || target.name == "." || target.name == "..")
        Fail(SaveStep::Create, EISDIR);
    OpenName(target);
    return target;
}

void OpenName(SaveTarget& target)
{
    // The kernel follows the last component where it is a link, with its protections and its limit on links;
    // nothing but "there is nothing there" lets the save go on.
    FileDescriptor reached(::openat(target.folder.Get(), target.name.c_str(), O_PATH | O_CLOEXEC));
    if (!reached.IsOpen()) {
        if (errno != ENOENT)
            Fail(SaveStep::Create, errno);
        struct stat own = {};
        if (::fstatat(target.folder.Get(), target.name.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                Fail(SaveStep::Create, errno);
            // A new name, where the kernel would take it only as one of its own files.
            if (OnPseudoFilesystem(target.folder.Get()))
                Fail(SaveStep::Create, EINVAL);
            return;
        }
        // A link to a file that does not exist yet: the kernel creates that file through the link, as for a
        // shell's ">", and it is then replaced like any existing file; not where the kernel would make one of its
        // own (a message queue is made by the open alone).
        if (const FileDescriptor made = FolderOfLinkedNewFile(target.folder.Get(), target.name);
            made.IsOpen() && OnPseudoFilesystem(made.Get()))
            Fail(SaveStep::Create, EINVAL);
    } else {
        struct stat status = {};
        if (::fstat(reached.Get(), &status) != 0)
            Fail(SaveStep::Create, errno);
        if (S_ISDIR(status.st_mode))
            Fail(SaveStep::Create, EISDIR);
        // Devices, pipes and sockets are no place for a picture, and renaming over one would remove it; nor are
        // the kernel's files, reached through a link from elsewhere.
        if (!S_ISREG(status.st_mode) || OnPseudoFilesystem(reached.Get()))
            Fail(SaveStep::Create, EINVAL);
    }
    OpenExisting(target);
}

void OpenExisting(SaveTarget& target)
{
    // Opened as a shell's ">" opens it, O_CREAT included: that is what has the kernel apply fs.protected_regular
    // to a file someone else left in a sticky folder. Opening it for writing is the kernel's own answer to
    // whether it may be changed at all; a file that can't be opened so is not replaced behind its owner's back.
    // A file without links was just replaced by another save: the name holds the newer one, reached once the
    // rename is complete. A link in /proc to a deleted file leads to no name at all, however often it is opened.
    for (int attempt = 0;; ++attempt) {
        target.file.Reset(::openat(target.folder.Get(), target.name.c_str(),
                                   O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666));
        if (!target.file.IsOpen())
            Fail(SaveStep::Create, errno);
        if (::fstat(target.file.Get(), &target.status) != 0)
            Fail(SaveStep::Create, errno);
        // What was looked at before may have been swapped for a link since: the file opened is the one checked.
        if (!S_ISREG(target.status.st_mode) || OnPseudoFilesystem(target.file.Get()))
            Fail(SaveStep::Create, EINVAL);
        // Still replaced after every attempt: written where it is.
        if (target.status.st_nlink != 0 && (Locate(target) || attempt == ReplacedFileAttempts))
            break;
        if (attempt == ReplacedFileAttempts)
            Fail(SaveStep::Create, ENOENT);
        ::sched_yield(); // the renaming thread finishes its rename
    }
}

} // namespace nomer
