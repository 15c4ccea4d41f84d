#include "core/linux/NewFile.h"

#include "core/linux/SaveFailure.h"
#include "core/linux/SaveTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nomer {

namespace {

constexpr int NameAttempts = 100;

bool NameHolds(int folder, const std::string& name, int file)
{
    struct stat named = {};
    struct stat written = {};
    return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(file, &written) == 0 &&
           IsSameFile(named, written);
}

} // namespace

bool FolderKeepsEveryName(int folder)
{
    struct statx status = {};
    if (::statx(folder, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &status) != 0)
        return false;
    return (status.stx_attributes & (STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE)) != 0;
}

void FlushFolder(int folder)
{
    // A folder that can't be opened or synced still holds the file; its entry reaches the disk in time.
    if (FileDescriptor directory(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)); directory.IsOpen())
        ::fsync(directory.Get());
}

int WriteAll(int file, std::span<const std::uint8_t> bytes, off_t at)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count =
            ::pwrite(file, bytes.data() + written, bytes.size() - written, at + static_cast<off_t>(written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return count < 0 ? errno : EIO;
        written += static_cast<std::size_t>(count);
    }
    return 0;
}

NewFile::NewFile(int folder) : folder_(folder)
{
    file_.Reset(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (file_.IsOpen())
        return;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        FailCreating(errno);
    if (FolderKeepsEveryName(folder))
        FailCreating(EPERM);
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        pending_.emplace(folder, TemporaryName());
        file_.Reset(
            ::openat(folder, pending_->Name().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (file_.IsOpen())
            return;
        const int error = errno;
        pending_->Forget(); // not made: the name, if anything has it, is someone else's
        pending_.reset();
        if (error != EEXIST)
            FailCreating(error);
    }
    FailCreating(EEXIST);
}

void NewFile::Write(std::span<const std::uint8_t> bytes)
{
    if (const int error = WriteAll(file_.Get(), bytes); error != 0)
        FailWriting(error);
    // After fsync, close has nothing left to report on Linux: the descriptor's own close needs no check.
    if (::fsync(file_.Get()) != 0)
        FailWriting(errno);
}

// The descriptor itself first: the kernel then links exactly this file (allowed to its opener since Linux 6.10,
// and to privileged processes before). Its path in /proc otherwise, which is only text: the caller checks what
// it linked. Returns 0 or the error.
int NewFile::Link(const std::string& name)
{
    if (!linkByDescriptorRefused_) {
        if (::linkat(file_.Get(), "", folder_, name.c_str(), AT_EMPTY_PATH) == 0)
            return 0;
        if (errno != ENOENT)
            return errno;
        linkByDescriptorRefused_ = true;
        if (!pending_)
            return ENOENT; // the caller links through a temporary name, checked
    }
    const std::string self = "/proc/self/fd/" + std::to_string(file_.Get());
    return ::linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

void NewFile::TakeTemporaryName()
{
    for (int attempt = 0; !pending_; ++attempt) {
        pending_.emplace(folder_, TemporaryName());
        const int error = Link(pending_->Name());
        if (error == 0)
            break;
        pending_->Forget();
        pending_.reset();
        if (error != EEXIST || attempt == NameAttempts)
            FailWriting(error);
    }
    // A forged /proc links some other file: the name is then removed and the save fails.
    if (!NameHolds(folder_, pending_->Name(), file_.Get()))
        FailWriting(ENOENT);
}

bool NewFile::TakeNewName(const std::string& name)
{
    if (!pending_) {
        const int error = Link(name);
        if (error == 0 || error == EEXIST)
            return error == 0;
        if (error != ENOENT || !linkByDescriptorRefused_)
            FailWriting(error);
        // Where only its path in /proc can link it, it goes to a checked temporary name first, so that the
        // target's name never holds anything but this file.
        TakeTemporaryName();
        const bool linked = ::linkat(folder_, pending_->Name().c_str(), folder_, name.c_str(), 0) == 0;
        const int linkError = errno;
        pending_.reset();
        if (linked || linkError == EEXIST)
            return linked;
        FailWriting(linkError);
    }
    // Named files appear under the new name by rename, which need not replace anything.
    if (::renameat2(folder_, pending_->Name().c_str(), folder_, name.c_str(), RENAME_NOREPLACE) == 0) {
        pending_->Forget();
        return true;
    }
    if (errno == EEXIST)
        return false;
    if (errno != EINVAL)
        FailWriting(errno);
    // A filesystem that can't promise not to replace: a name made meanwhile is replaced like any other.
    TakePlaceOf(name);
    return true;
}

// Exchanged with what has the name rather than renamed over it, so that what comes out can be looked at: a
// regular file (the old one, or another save's) goes with the temporary name; a device, pipe, link or folder that
// another process put there meanwhile goes back, and the save fails. A filesystem that can't exchange (ntfs-3g
// and other FUSE filesystems, NFS) gets the plain rename, which replaces whatever has the name by then: only a
// process that may change the folder can have put it there, and that one could as well remove it.
void NewFile::TakePlaceOf(const std::string& name)
{
    if (!pending_)
        TakeTemporaryName();
    const char* temporary = pending_->Name().c_str();
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        if (::renameat2(folder_, temporary, folder_, name.c_str(), RENAME_EXCHANGE) == 0) {
            if (!HoldsRegularFile(folder_, temporary)) {
                // The pending name removes only a regular file, so what came out stays if it can't go back.
                ::renameat2(folder_, temporary, folder_, name.c_str(), RENAME_EXCHANGE);
                FailCreating(EINVAL);
            }
            pending_.reset(); // removes the old file
            return;
        }
        if (errno != ENOENT)
            break;
        // Nothing has the name now (another save took it away): taken where nothing has it by then.
        if (::renameat2(folder_, temporary, folder_, name.c_str(), RENAME_NOREPLACE) == 0) {
            pending_->Forget();
            return;
        }
        if (errno != EEXIST)
            break;
    }
    if (errno != EINVAL && errno != ENOSYS)
        FailWriting(errno);
    if (::renameat(folder_, temporary, folder_, name.c_str()) != 0)
        FailWriting(errno);
    pending_->Forget();
}

} // namespace nomer
