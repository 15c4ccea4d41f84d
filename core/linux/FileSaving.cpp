// The save's sequence: find the target as the kernel does, then create a new file, replace the existing one by
// rename, or write it in place. The parts answer and fail as SaveCalls.h says; SaveFile words the failures.
#include "core/FileSaving.h"

#include "core/linux/FileIdentity.h"
#include "core/linux/NewFile.h"
#include "core/linux/SaveCalls.h"
#include "core/linux/SaveTarget.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace nomer {

namespace {

constexpr int NewNameAttempts = 100;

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
        Fail(SaveStep::Write, EFBIG);
    struct stat status = {};
    if (::fstat(file, &status) != 0)
        Fail(SaveStep::Write, errno);
    const off_t oldSize = status.st_size;
    std::span<const std::uint8_t> head = bytes;
    if (size > 0 && ::fallocate(file, FALLOC_FL_KEEP_SIZE, 0, size) != 0) {
        if (errno != EOPNOTSUPP && errno != ENOSYS)
            Fail(SaveStep::Write, errno);
        if (size > oldSize) {
            try {
                WriteAll(file, bytes.subspan(static_cast<std::size_t>(oldSize)), oldSize);
                if (::fsync(file) != 0)
                    Fail(SaveStep::Write, errno);
            } catch (const SaveFailure<int>&) {
                // Back to the old length: the old bytes were never touched.
                (void)!::ftruncate(file, oldSize);
                throw;
            }
            head = bytes.first(static_cast<std::size_t>(oldSize));
        }
    }
    WriteAll(file, head);
    if (::ftruncate(file, size) != 0 || ::fsync(file) != 0)
        Fail(SaveStep::Write, errno);
}

// Creates the file under a name nothing has; false where something has it by now (another save).
bool SaveNewFile(int folder, const std::string& name, std::span<const std::uint8_t> bytes)
{
    try {
        NewFile file(folder);
        file.Write(bytes);
        return file.TakeNewName(name);
    } catch (const SaveFailure<int>& failure) {
        if (failure.step != SaveStep::Create || failure.code != EPERM || !FolderKeepsEveryName(folder))
            throw;
    }
    // A folder that keeps every name, without unnamed files, still takes a plain new file, written in place.
    FileDescriptor file(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.IsOpen()) {
        if (errno == EEXIST)
            return false;
        Fail(SaveStep::Create, errno);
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
    } catch (const SaveFailure<int>& failure) {
        if (IsRefusal(failure.code))
            return false;
        throw;
    }
    return true;
}

void Save(const std::string& path, std::span<const std::uint8_t> bytes)
{
    SaveTarget target = OpenTarget(path);
    for (int attempt = 0; !target.file.IsOpen(); ++attempt) {
        if (SaveNewFile(target.folder.Get(), target.name, bytes)) {
            FlushFolder(target.folder.Get());
            return;
        }
        // Taken meanwhile, by another save (replaced like any existing file) or by a link someone put there:
        // looked at as at the start, so that a link to where the kernel would make a file of its own makes none.
        if (attempt == NewNameAttempts)
            Fail(SaveStep::Create, EEXIST);
        OpenName(target);
    }
    // Replaced atomically where the new file can be all the old one was; otherwise (hard links, an owner,
    // attributes or flags that can't be kept, a folder that refuses new names or renames) written in place.
    if (ReplaceByRename(target, bytes))
        FlushFolder(target.folder.Get());
    else
        WriteInPlace(target.file.Get(), bytes);
}

} // namespace

void SaveFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    try {
        Save(path, bytes);
    } catch (const SaveFailure<int>& failure) {
        throw SaveError(failure.step, path, std::generic_category().message(failure.code));
    }
}

} // namespace nomer
