// The new file: made, written and given its name, in that order; the ways of linking and renaming it below.
#include "core/linux/NewFile.h"

#include "core/linux/SaveCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nomer {

constexpr int NameAttempts = 100;

NewFile::NewFile(int folder, mode_t mode) : folder_(folder)
{
    file_.Reset(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (file_.IsOpen())
        return;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        Fail(SaveError::Create, errno);
    if (FolderKeepsEveryName(folder))
        Fail(SaveError::Create, EPERM);
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        pending_.emplace(folder, TemporaryName());
        file_.Reset(
            ::openat(folder, pending_->Name().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (file_.IsOpen())
            return;
        const int error = errno;
        ForgetPendingName();
        if (error != EEXIST)
            Fail(SaveError::Create, error);
    }
    Fail(SaveError::Create, EEXIST);
}

void NewFile::Write(std::span<const std::uint8_t> bytes)
{
    WriteAll(file_.Get(), bytes);
    // After fsync, close has nothing left to report on Linux: the descriptor's own close needs no check.
    if (::fsync(file_.Get()) != 0)
        Fail(SaveError::Write, errno);
}

bool NewFile::TakeNewName(const std::string& name)
{
    if (!pending_)
        return LinkNewName(name);
    // Named files appear under the new name by rename, which need not replace anything.
    if (::renameat2(folder_, pending_->Name().c_str(), folder_, name.c_str(), RENAME_NOREPLACE) == 0) {
        pending_->Forget();
        return true;
    }
    if (errno == EEXIST)
        return false;
    if (errno != EINVAL)
        Fail(SaveError::Write, errno);
    // A filesystem that can't promise not to replace: a name made meanwhile is replaced like any other.
    TakePlaceOf(name);
    return true;
}

// By the descriptor, as LinkPendingName links a temporary name. Where only its path in /proc can link it, it
// goes to a checked temporary name first, so that the target's name never holds anything but this file.
bool NewFile::LinkNewName(const std::string& name)
{
    if (::linkat(file_.Get(), "", folder_, name.c_str(), AT_EMPTY_PATH) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno != ENOENT)
        Fail(SaveError::Write, errno);
    linkByDescriptorRefused_ = true;
    TakeTemporaryName();
    const bool linked = ::linkat(folder_, pending_->Name().c_str(), folder_, name.c_str(), 0) == 0;
    const int error = errno;
    pending_.reset();
    if (!linked && error != EEXIST)
        Fail(SaveError::Write, error);
    return linked;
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
            RemoveWhatCameOut(name);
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
        Fail(SaveError::Write, errno);
    if (::renameat(folder_, temporary, folder_, name.c_str()) != 0)
        Fail(SaveError::Write, errno);
    pending_->Forget();
}

// After the exchange. The name must hold a regular file (the new one, or another save's that took its place
// since): someone who may change the folder could have put a link, device or pipe at the new file's temporary
// name meanwhile, which would otherwise end at the target while the save says it succeeded. What came out must
// be a regular file too (the old one, or another save's), and is removed. Otherwise everything goes back, and
// so does the old file where its name can't be looked at or removed (a filesystem failing), so that no copy of
// it stays behind a save that reports success: the save fails with the reason, the old file as it was. Where
// even that can't go back, the new file keeps the name and the save fails all the same.
void NewFile::RemoveWhatCameOut(const std::string& name)
{
    const char* temporary = pending_->Name().c_str();
    struct stat status = {};
    int error = 0;
    if (!HoldsRegularFile(folder_, name.c_str()))
        error = EINVAL;
    else if (::fstatat(folder_, temporary, &status, AT_SYMLINK_NOFOLLOW) != 0)
        error = errno;
    else if (!S_ISREG(status.st_mode))
        error = EINVAL;
    else if (::unlinkat(folder_, temporary, 0) == 0) {
        pending_->Forget();
        return;
    } else
        error = errno;
    // Then the pending name is removed once more, if it holds a regular file: the new one, back from the name,
    // or the old one where it could not go back. Anything else that came out stays if it can't go back.
    ::renameat2(folder_, temporary, folder_, name.c_str(), RENAME_EXCHANGE);
    Fail(error == EINVAL ? SaveError::Create : SaveError::Write, error);
}

void NewFile::TakeTemporaryName()
{
    for (int attempt = 0; !pending_; ++attempt) {
        pending_.emplace(folder_, TemporaryName());
        if (!LinkPendingName() && attempt == NameAttempts)
            Fail(SaveError::Write, EEXIST);
    }
    // A forged /proc links some other file: the name is then removed and the save fails.
    struct stat named = {};
    struct stat written = {};
    if (::fstatat(folder_, pending_->Name().c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::fstat(file_.Get(), &written) != 0 || !IsSameFile(named, written))
        Fail(SaveError::Write, ENOENT);
}

// The descriptor itself first: the kernel then links exactly this file (allowed to its opener since Linux 6.10,
// and to privileged processes before). Its path in /proc otherwise, which is only text: the caller checks what
// it linked. False where something has the name; then, as on a failure, the pending name is forgotten.
bool NewFile::LinkPendingName()
{
    const char* name = pending_->Name().c_str();
    int error = 0;
    if (!linkByDescriptorRefused_) {
        if (::linkat(file_.Get(), "", folder_, name, AT_EMPTY_PATH) == 0)
            return true;
        error = errno;
        linkByDescriptorRefused_ = error == ENOENT;
    }
    if (linkByDescriptorRefused_) {
        const std::string self = "/proc/self/fd/" + std::to_string(file_.Get());
        if (::linkat(AT_FDCWD, self.c_str(), folder_, name, AT_SYMLINK_FOLLOW) == 0)
            return true;
        error = errno;
    }
    ForgetPendingName();
    if (error != EEXIST)
        Fail(SaveError::Write, error);
    return false;
}

// Not made: the name, if anything has it, is someone else's.
void NewFile::ForgetPendingName()
{
    pending_->Forget();
    pending_.reset();
}

} // namespace nomer
