// One save on Linux, read from the top: SaveFile finds what the path leads to as the kernel does, then makes a
// new file at a free name, replaces the existing file by rename, or writes it in place. Each step's functions
// follow it, in that order. The new file itself is NewFile's, what a replacement carries over FileIdentity's,
// and the calls they share and how their failures travel SaveCalls.h's.
#include "core/FileSaving.h"

#include "core/linux/FileIdentity.h"
#include "core/linux/FilesystemType.h"
#include "core/linux/NewFile.h"
#include "core/linux/PendingName.h"
#include "core/linux/SaveCalls.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <system_error>

namespace nomer {

namespace {

constexpr int NewNameAttempts = 100;
constexpr int ReplacedFileAttempts = 100;

// Where a save goes, as the kernel finds it.
struct SaveTarget {
    FileDescriptor folder; // the folder that holds the name
    std::string name;
    FileDescriptor file;     // the existing file, open for writing; not open where nothing has the name yet
    struct stat status = {}; // the file's, while it is open
    bool located = false;    // folder and name are known to hold that very file
};

// The target, as the kernel finds it.
SaveTarget OpenTarget(const std::string& path);
void OpenName(SaveTarget& target);
void OpenExisting(SaveTarget& target);
bool Locate(SaveTarget& target);
bool OnPseudoFilesystem(int descriptor);
FileDescriptor FolderOfLinkedNewFile(int folder, const std::string& name);
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);
// The ways to write it.
bool SaveNewFile(int folder, const std::string& name, std::span<const std::uint8_t> bytes);
bool ReplaceByRename(const SaveTarget& target, std::span<const std::uint8_t> bytes);
bool MayReplaceByRename(int folder, const struct stat& existing);
void WriteInPlace(int file, std::span<const std::uint8_t> bytes);
void FlushFolder(int folder);

} // namespace

void SaveFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    try {
        SaveTarget target = OpenTarget(path);
        for (int attempt = 0; !target.file.IsOpen(); ++attempt) {
            if (SaveNewFile(target.folder.Get(), target.name, bytes)) {
                FlushFolder(target.folder.Get());
                return;
            }
            // Taken meanwhile, by another save (replaced like any existing file) or by a link someone put there:
            // looked at as at the start, so that a link to where the kernel would make a file of its own makes
            // none.
            if (attempt == NewNameAttempts)
                Fail(SaveError::Create, EEXIST);
            OpenName(target);
        }
        // Replaced atomically where the new file can be all the old one was; otherwise (hard links, an owner,
        // attributes or flags that can't be kept, a folder that refuses new names or renames) written in place.
        if (ReplaceByRename(target, bytes))
            FlushFolder(target.folder.Get());
        else
            WriteInPlace(target.file.Get(), bytes);
    } catch (const SaveFailure& failure) {
        throw SaveError(failure.step, path, std::generic_category().message(failure.error));
    }
}

namespace {

// Follows the path as the kernel does, and opens the file at its end the way a shell's ">" opens it, so that
// the kernel's protections (fs.protected_symlinks, fs.protected_regular, its limit on links) apply. Fails in
// SaveError::Create where the kernel refuses, or the path ends in a folder, a device, a pipe.
SaveTarget OpenTarget(const std::string& path)
{
    if (path.empty())
        Fail(SaveError::Create, ENOENT);
    SaveTarget target;
    target.folder.Reset(::open(FolderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    target.name = NameOf(path);
    if (!target.folder.IsOpen())
        Fail(SaveError::Create, errno);
    if (target.name.empty() || target.name == "." || target.name == "..")
        Fail(SaveError::Create, EISDIR);
    OpenName(target);
    return target;
}

// What OpenTarget does once it has the folder: looks at what has the name now, with the same checks, and opens
// it. Also for a name that was free and has been taken since (by another save, or a link someone put there).
void OpenName(SaveTarget& target)
{
    // The kernel follows the last component where it is a link, with its protections and its limit on links;
    // nothing but "there is nothing there" lets the save go on.
    FileDescriptor reached(::openat(target.folder.Get(), target.name.c_str(), O_PATH | O_CLOEXEC));
    if (!reached.IsOpen()) {
        if (errno != ENOENT)
            Fail(SaveError::Create, errno);
        struct stat own = {};
        if (::fstatat(target.folder.Get(), target.name.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                Fail(SaveError::Create, errno);
            // A new name, where the kernel would take it only as one of its own files.
            if (OnPseudoFilesystem(target.folder.Get()))
                Fail(SaveError::Create, EINVAL);
            return;
        }
        // A link to a file that does not exist yet: the kernel creates that file through the link, as for a
        // shell's ">", and it is then replaced like any existing file; not where the kernel would make one of its
        // own (a message queue is made by the open alone).
        if (const FileDescriptor made = FolderOfLinkedNewFile(target.folder.Get(), target.name);
            made.IsOpen() && OnPseudoFilesystem(made.Get()))
            Fail(SaveError::Create, EINVAL);
    } else {
        struct stat status = {};
        if (::fstat(reached.Get(), &status) != 0)
            Fail(SaveError::Create, errno);
        if (S_ISDIR(status.st_mode))
            Fail(SaveError::Create, EISDIR);
        // Devices, pipes and sockets are no place for a picture, and renaming over one would remove it; nor are
        // the kernel's files, reached through a link from elsewhere.
        if (!S_ISREG(status.st_mode) || OnPseudoFilesystem(reached.Get()))
            Fail(SaveError::Create, EINVAL);
    }
    OpenExisting(target);
}

// Opens the file that has the target's name now, for writing: the one found there first, or the one that
// another save has just made. Fails in SaveError::Create where it is no regular file, or the kernel refuses.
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
            Fail(SaveError::Create, errno);
        if (::fstat(target.file.Get(), &target.status) != 0)
            Fail(SaveError::Create, errno);
        // What was looked at before may have been swapped for a link since: the file opened is the one checked.
        if (!S_ISREG(target.status.st_mode) || OnPseudoFilesystem(target.file.Get()))
            Fail(SaveError::Create, EINVAL);
        // Still replaced after every attempt: written where it is.
        if (target.status.st_nlink != 0 && (Locate(target) || attempt == ReplacedFileAttempts))
            break;
        if (attempt == ReplacedFileAttempts)
            Fail(SaveError::Create, ENOENT);
        ::sched_yield(); // the renaming thread finishes its rename
    }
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

// Creates the file under a name nothing has; false where something has it by now (another save).
bool SaveNewFile(int folder, const std::string& name, std::span<const std::uint8_t> bytes)
{
    try {
        NewFile file(folder);
        file.Write(bytes);
        return file.TakeNewName(name);
    } catch (const SaveFailure& failure) {
        if (failure.step != SaveError::Create || failure.error != EPERM || !FolderKeepsEveryName(folder))
            throw;
    }
    // A folder that keeps every name, without unnamed files, still takes a plain new file, written in place.
    FileDescriptor file(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.IsOpen()) {
        if (errno == EEXIST)
            return false;
        Fail(SaveError::Create, errno);
    }
    WriteInPlace(file.Get(), bytes);
    return true;
}

// Writes a complete new file with the original's identity and renames it over the original. False, with the
// original untouched and nothing left behind, where that way is refused before anything changed.
bool ReplaceByRename(const SaveTarget& target, std::span<const std::uint8_t> bytes)
{
    if (!target.located || !MayReplaceByRename(target.folder.Get(), target.status))
        return false;
    try {
        NewFile file(target.folder.Get(), 0600);
        if (!TakeIdentity(file.Descriptor(), target.file.Get(), target.status))
            return false;
        file.Write(bytes);
        file.TakePlaceOf(target.name);
    } catch (const SaveFailure& failure) {
        if (IsRefusal(failure.error))
            return false;
        throw;
    }
    return true;
}

// Whether a new file may take the existing one's place by rename, judged before anything is written: a file
// with one link, in a folder that lets this user replace its name.
bool MayReplaceByRename(int folder, const struct stat& existing)
{
    if (existing.st_nlink != 1 || FolderKeepsEveryName(folder))
        return false;
    struct stat folderStatus = {};
    if (::fstat(folder, &folderStatus) != 0)
        return false;
    // In a sticky folder only the owner of the folder or of the file may replace the file's name.
    const uid_t user = ::geteuid();
    return !(folderStatus.st_mode & S_ISVTX) || folderStatus.st_uid == user || existing.st_uid == user;
}

// Writes the stream over the file's own contents: the file keeps its identity (owner, group, mode, ACLs,
// attributes, flags, every hard link), which matters more here than atomicity. A failure part way leaves the
// file damaged; it is reported like any failed write. Space and the file-size limit are asked for first, so
// the common causes stop the save before the first byte is changed: where the filesystem can't reserve space
// (ntfs-3g, FUSE), the part beyond the old end is written first and taken back if it does not fit.
void WriteInPlace(int file, std::span<const std::uint8_t> bytes)
{
    const auto size = static_cast<off_t>(bytes.size());
    if (rlimit limit{}; ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
                        static_cast<rlim_t>(size) > limit.rlim_cur)
        Fail(SaveError::Write, EFBIG);
    struct stat status = {};
    if (::fstat(file, &status) != 0)
        Fail(SaveError::Write, errno);
    const off_t oldSize = status.st_size;
    std::span<const std::uint8_t> head = bytes;
    if (size > 0 && ::fallocate(file, FALLOC_FL_KEEP_SIZE, 0, size) != 0) {
        if (errno != EOPNOTSUPP && errno != ENOSYS)
            Fail(SaveError::Write, errno);
        if (size > oldSize) {
            try {
                WriteAll(file, bytes.subspan(static_cast<std::size_t>(oldSize)), oldSize);
                if (::fsync(file) != 0)
                    Fail(SaveError::Write, errno);
            } catch (const SaveFailure&) {
                // Back to the old length: the old bytes were never touched.
                (void)!::ftruncate(file, oldSize);
                throw;
            }
            head = bytes.first(static_cast<std::size_t>(oldSize));
        }
    }
    WriteAll(file, head);
    if (::ftruncate(file, size) != 0 || ::fsync(file) != 0)
        Fail(SaveError::Write, errno);
}

// Flushes the folder's entries to the disk, where the folder allows it.
void FlushFolder(int folder)
{
    // A folder that can't be opened or synced still holds the file; its entry reaches the disk in time.
    if (FileDescriptor directory(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)); directory.IsOpen())
        ::fsync(directory.Get());
}

} // namespace

} // namespace nomer
