#include "core/linux/SaveCalls.h"

#include "core/linux/FileDescriptor.h"

#include <fcntl.h>
#include <unistd.h>

namespace nomer {

bool IsSameFile(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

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

void WriteAll(int file, std::span<const std::uint8_t> bytes, off_t at)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count =
            ::pwrite(file, bytes.data() + written, bytes.size() - written, at + static_cast<off_t>(written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            Fail(SaveStep::Write, count < 0 ? errno : EIO);
        written += static_cast<std::size_t>(count);
    }
}

} // namespace nomer
