#include "core/FileSaving.h"

#include "core/Error.h"
#include "core/linux/FileDescriptor.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <vector>

namespace nomer {

namespace {

constexpr int LinkLimit = 40; // the kernel's own limit on links followed in one lookup
constexpr int NameAttempts = 100;
// Temporary names are short and never derived from the target's, so any valid target name can be saved.
constexpr char TemporaryPrefix[] = ".nomer-";
constexpr std::size_t TemporaryLetters = 8;

std::string SystemText(int error)
{
    return std::generic_category().message(error);
}

[[noreturn]] void CannotCreate(const std::string& path, int error)
{
    throw CannotCreateFile(path, SystemText(error));
}

[[noreturn]] void CannotWrite(const std::string& path, int error)
{
    throw CannotWriteFile(path, SystemText(error));
}

// The answers that mean "not this way" rather than "the disk failed": another way may still work.
bool IsRefusal(int error)
{
    return error == EACCES || error == EPERM || error == EBUSY || error == EXDEV;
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

std::string RandomLetters()
{
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[TemporaryLetters] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        for (auto& byte : random)
            byte = static_cast<unsigned char>(std::rand());
    std::string letters;
    for (const unsigned char byte : random)
        letters.push_back(Letters[byte % (sizeof Letters - 1)]);
    return letters;
}

// The folder that holds the file and the file's name in it, found as the kernel finds them: the folder is
// opened (the kernel follows every link on the way), and the last component is followed while it is a link.
struct Target {
    FileDescriptor folder;
    std::string name;
};

Target ResolveTarget(const std::string& path)
{
    if (path.empty())
        CannotCreate(path, ENOENT);
    Target target{FileDescriptor(::open(FolderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)), NameOf(path)};
    if (!target.folder.IsOpen())
        CannotCreate(path, errno);
    std::optional<struct stat> reached; // the file the kernel itself reaches through the first link
    for (int links = 0;; ++links) {
        if (target.name.empty() || target.name == "." || target.name == "..")
            CannotCreate(path, EISDIR);
        struct stat status {};
        if (::fstatat(target.folder.Get(), target.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(status.st_mode))
            break;
        if (links == LinkLimit)
            CannotCreate(path, ELOOP);
        if (!reached) {
            struct stat followed {};
            if (::fstatat(target.folder.Get(), target.name.c_str(), &followed, 0) == 0) {
                // A link in /proc to a file that has been deleted: there is no name left to write it under.
                if (followed.st_nlink == 0 && S_ISREG(followed.st_mode))
                    CannotCreate(path, ENOENT);
                reached = followed;
            } else if (errno == ELOOP) {
                CannotCreate(path, ELOOP);
            }
        }
        // Not st_size: links in /proc report a size that their text may exceed.
        std::string text(PATH_MAX, '\0');
        const ssize_t length = ::readlinkat(target.folder.Get(), target.name.c_str(), text.data(), text.size());
        if (length < 0)
            CannotCreate(path, errno);
        if (static_cast<std::size_t>(length) >= text.size())
            CannotCreate(path, ENAMETOOLONG);
        text.resize(static_cast<std::size_t>(length));
        if (text.find('/') != std::string::npos) {
            FileDescriptor folder(
                ::openat(target.folder.Get(), FolderOf(text).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (!folder.IsOpen())
                CannotCreate(path, errno);
            target.folder = std::move(folder);
        }
        target.name = NameOf(text);
    }
    if (reached) {
        // Links in /proc name their file as text that need not lead back to it; only the file itself counts.
        struct stat found {};
        if (::fstatat(target.folder.Get(), target.name.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0 ||
            found.st_dev != reached->st_dev || found.st_ino != reached->st_ino)
            CannotCreate(path, ENOENT);
    }
    return target;
}

// A name in the folder that is removed again unless it has become the target.
class TemporaryName {
public:
    TemporaryName(int folder, std::string name) : folder_(folder), name_(std::move(name)) {}
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    ~TemporaryName()
    {
        if (!name_.empty())
            ::unlinkat(folder_, name_.c_str(), 0);
    }
    const std::string& Name() const { return name_; }
    void Keep() { name_.clear(); }

private:
    int folder_;
    std::string name_;
};

// The new file while it is written: unnamed where the filesystem allows it, so that nothing of it can be
// left behind, or else under a short temporary name.
struct NewFile {
    FileDescriptor file;
    std::optional<TemporaryName> name;
};

// Append-only and immutable folders refuse to remove names: a temporary name there could never be removed.
bool FolderKeepsEveryName(int folder)
{
    struct statx status {};
    if (::statx(folder, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &status) != 0)
        return false;
    return (status.stx_attributes & (STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE)) != 0;
}

// Returns 0 or the error that stopped it.
int CreateNewFile(int folder, NewFile& created)
{
    created.file.Reset(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (created.file.IsOpen())
        return 0;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return errno;
    if (FolderKeepsEveryName(folder))
        return EPERM;
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        std::string name = TemporaryPrefix + RandomLetters();
        created.file.Reset(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (created.file.IsOpen()) {
            created.name.emplace(folder, std::move(name));
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

// Gives an unnamed file the name; returns 0 or the error.
int LinkUnnamed(int file, int folder, const std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(file);
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != ENOENT)
        return errno;
    // No /proc: the descriptor itself, which needs the right to find files by handle.
    return ::linkat(file, "", folder, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

// Returns 0 or the error.
int WriteAll(int file, std::span<const std::uint8_t> bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count =
            ::pwrite(file, bytes.data() + written, bytes.size() - written, static_cast<off_t>(written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return count < 0 ? errno : EIO;
        written += static_cast<std::size_t>(count);
    }
    return 0;
}

// The bytes are on the disk, and so is the name the folder now holds.
void Flush(int file, const std::string& path)
{
    if (::fsync(file) != 0)
        CannotWrite(path, errno);
}

void FlushFolder(int folder)
{
    // A folder that can't be opened or synced still holds the file; its entry reaches the disk in time.
    if (FileDescriptor directory(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)); directory.IsOpen())
        ::fsync(directory.Get());
}

// The names of the file's extended attributes (ACLs among them), or nothing where they can't be read.
std::optional<std::vector<std::string>> AttributeNames(int file)
{
    std::string list;
    for (;;) {
        const ssize_t size = ::flistxattr(file, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? std::optional<std::vector<std::string>>(std::vector<std::string>{})
                                    : std::nullopt;
        list.assign(static_cast<std::size_t>(size), '\0');
        const ssize_t length = ::flistxattr(file, list.data(), list.size());
        if (length >= 0) {
            list.resize(static_cast<std::size_t>(length));
            break;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
    std::vector<std::string> names;
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = list.find('\0', start);
        names.push_back(list.substr(start, end - start));
        start = end == std::string::npos ? list.size() : end + 1;
    }
    return names;
}

std::optional<std::string> AttributeValue(int file, const std::string& name)
{
    for (;;) {
        const ssize_t size = ::fgetxattr(file, name.c_str(), nullptr, 0);
        if (size < 0)
            return std::nullopt;
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t length = ::fgetxattr(file, name.c_str(), value.data(), value.size());
        if (length >= 0) {
            value.resize(static_cast<std::size_t>(length));
            return value;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
}

// Makes the new file carry exactly the extended attributes of the original: copies each (an ACL travels as
// system.posix_acl_access) and removes any the new file got that the original lacks (a folder's default ACL).
bool CopyAttributes(int original, int file)
{
    const auto names = AttributeNames(original);
    const auto present = AttributeNames(file);
    if (!names || !present)
        return false;
    for (const std::string& name : *names) {
        const auto value = AttributeValue(original, name);
        if (!value)
            return false;
        if (AttributeValue(file, name) != value &&
            ::fsetxattr(file, name.c_str(), value->data(), value->size(), 0) != 0)
            return false;
    }
    for (const std::string& name : *present)
        if (std::find(names->begin(), names->end(), name) == names->end() && ::fremovexattr(file, name.c_str()) != 0)
            return false;
    return true;
}

// Gives the new file the original's owner, group, mode and extended attributes; false where any of them can't
// be kept (another user's file saved by a user, a set-group-ID bit for a group the user is not in, ...).
bool TakeIdentity(int file, int original, const struct stat& identity)
{
    struct stat status {};
    if (::fstat(file, &status) != 0)
        return false;
    if ((status.st_uid != identity.st_uid || status.st_gid != identity.st_gid) &&
        ::fchown(file, identity.st_uid, identity.st_gid) != 0)
        return false;
    if (::fchmod(file, identity.st_mode & 07777) != 0 || !CopyAttributes(original, file))
        return false;
    if (::fstat(file, &status) != 0)
        return false;
    return status.st_uid == identity.st_uid && status.st_gid == identity.st_gid &&
           (status.st_mode & 07777) == (identity.st_mode & 07777);
}

// Whether a new file may take the existing one's place by rename, judged before anything is written.
bool MayReplaceByRename(int folder, const struct stat& existing)
{
    if (existing.st_nlink != 1 || FolderKeepsEveryName(folder))
        return false;
    struct stat folderStatus {};
    if (::fstat(folder, &folderStatus) != 0)
        return false;
    // In a sticky folder only the owner of the folder or of the file may replace the file's name.
    const uid_t user = ::geteuid();
    return !(folderStatus.st_mode & S_ISVTX) || folderStatus.st_uid == user || existing.st_uid == user;
}

// Writes a complete new file with the original's identity and renames it over the original. Returns false,
// with the original untouched and nothing left behind, where that way is refused before anything changed.
bool ReplaceByRename(const Target& target, int original, const struct stat& identity,
                     std::span<const std::uint8_t> bytes, const std::string& path)
{
    const int folder = target.folder.Get();
    NewFile created;
    if (const int error = CreateNewFile(folder, created); error != 0) {
        if (IsRefusal(error))
            return false;
        CannotCreate(path, error);
    }
    if (!TakeIdentity(created.file.Get(), original, identity))
        return false;
    if (const int error = WriteAll(created.file.Get(), bytes); error != 0)
        CannotWrite(path, error);
    Flush(created.file.Get(), path);
    for (int attempt = 0; !created.name; ++attempt) {
        std::string name = TemporaryPrefix + RandomLetters();
        const int error = LinkUnnamed(created.file.Get(), folder, name);
        if (error == 0)
            created.name.emplace(folder, std::move(name));
        else if (IsRefusal(error))
            return false;
        else if (error != EEXIST || attempt == NameAttempts)
            CannotWrite(path, error);
    }
    if (created.file.Close() != 0)
        CannotWrite(path, errno);
    if (::renameat(folder, created.name->Name().c_str(), folder, target.name.c_str()) != 0) {
        if (IsRefusal(errno))
            return false;
        CannotWrite(path, errno);
    }
    created.name->Keep();
    FlushFolder(folder);
    return true;
}

// Writes the stream over the file's own contents: the file keeps its identity (owner, group, mode, ACLs,
// attributes, every hard link), which matters more here than atomicity. A failure part way leaves the file
// damaged; it is reported like any failed write. Space and the file-size limit are asked for first, so the
// common causes stop the save before the first byte is changed.
void WriteInPlace(FileDescriptor file, std::span<const std::uint8_t> bytes, const std::string& path)
{
    const auto size = static_cast<off_t>(bytes.size());
    if (rlimit limit{}; ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
                        static_cast<rlim_t>(size) > limit.rlim_cur)
        CannotWrite(path, EFBIG);
    if (size > 0 && ::fallocate(file.Get(), FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS)
        CannotWrite(path, errno);
    if (const int error = WriteAll(file.Get(), bytes); error != 0)
        CannotWrite(path, error);
    if (::ftruncate(file.Get(), size) != 0)
        CannotWrite(path, errno);
    Flush(file.Get(), path);
    if (file.Close() != 0)
        CannotWrite(path, errno);
}

void SaveNewFile(const Target& target, std::span<const std::uint8_t> bytes, const std::string& path)
{
    const int folder = target.folder.Get();
    NewFile created;
    if (const int error = CreateNewFile(folder, created); error != 0) {
        // A folder that keeps every name still takes a plain new file, written where it stands.
        if (error != EPERM || !FolderKeepsEveryName(folder))
            CannotCreate(path, error);
        FileDescriptor file(
            ::openat(folder, target.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file.IsOpen())
            CannotCreate(path, errno);
        WriteInPlace(std::move(file), bytes, path);
        FlushFolder(folder);
        return;
    }
    if (const int error = WriteAll(created.file.Get(), bytes); error != 0)
        CannotWrite(path, error);
    Flush(created.file.Get(), path);
    if (created.name) {
        if (created.file.Close() != 0)
            CannotWrite(path, errno);
        if (::renameat(folder, created.name->Name().c_str(), folder, target.name.c_str()) != 0)
            CannotWrite(path, errno);
        created.name->Keep();
    } else {
        // The file appears under its name whole, or not at all; an existing name is never overwritten here.
        if (const int error = LinkUnnamed(created.file.Get(), folder, target.name); error != 0)
            CannotWrite(path, error);
        if (created.file.Close() != 0) {
            const int error = errno;
            ::unlinkat(folder, target.name.c_str(), 0);
            CannotWrite(path, error);
        }
    }
    FlushFolder(folder);
}

} // namespace

void SaveFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const Target target = ResolveTarget(path);
    struct stat existing {};
    if (::fstatat(target.folder.Get(), target.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            CannotCreate(path, errno);
        SaveNewFile(target, bytes, path);
        return;
    }
    if (S_ISDIR(existing.st_mode))
        CannotCreate(path, EISDIR);
    // Devices, pipes and sockets are no place for a picture, and renaming over one would remove it.
    if (!S_ISREG(existing.st_mode))
        CannotCreate(path, EINVAL);
    // Opening the file for writing is the kernel's own answer to whether it may be changed at all; a file that
    // can't be opened so is not replaced behind its owner's back.
    FileDescriptor original(
        ::openat(target.folder.Get(), target.name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!original.IsOpen())
        CannotCreate(path, errno);
    if (::fstat(original.Get(), &existing) != 0)
        CannotCreate(path, errno);
    if (!S_ISREG(existing.st_mode))
        CannotCreate(path, EINVAL);

    // Replaced atomically where the new file can be all the old one was; otherwise (hard links, an owner or
    // attributes that can't be kept, a folder that refuses new names or renames) written in place.
    if (MayReplaceByRename(target.folder.Get(), existing) &&
        ReplaceByRename(target, original.Get(), existing, bytes, path))
        return;
    WriteInPlace(std::move(original), bytes, path);
}

} // namespace nomer
