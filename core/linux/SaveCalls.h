#pragma once

// What the Linux saver's parts share: how a failure travels up to SaveFile, and the calls that both
// FileSaving.cpp, which orders the save, and NewFile make.
//
// One convention for all of them. A failure is thrown, never returned: Fail throws the step it happened in with
// errno, and only SaveFile puts it in words, as a SaveError. A bool is an answer, never a failure: to a question
// (the same file? a folder that keeps every name?), or that one way is closed and the caller takes the other
// (another save has the name by now: it is replaced like any existing file; the new file can't be all the old
// one was: the old one is written in place). A caller that has such another way may also catch the refusals
// thrown from below it (IsRefusal) and take it.

#include "core/FileSaving.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <span>

namespace nomer {

// The saver's own carrier of a failure: it never leaves SaveFile, which turns it into a SaveError.
struct SaveFailure {
    SaveError::Step step;
    int error;
};

[[noreturn]] inline void Fail(SaveError::Step step, int error)
{
    throw SaveFailure{step, error};
}

// The answers that mean "not this way" rather than "the disk failed": another way may still work.
inline bool IsRefusal(int error)
{
    return error == EACCES || error == EPERM || error == EBUSY || error == EXDEV;
}

inline bool IsSameFile(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Append-only and immutable folders refuse to remove names: a temporary name there could never be removed.
inline bool FolderKeepsEveryName(int folder)
{
    struct statx status = {};
    if (::statx(folder, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &status) != 0)
        return false;
    return (status.stx_attributes & (STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE)) != 0;
}

// Writes all the bytes into the file from offset at; a failure is SaveError::Write.
inline void WriteAll(int file, std::span<const std::uint8_t> bytes, off_t at = 0)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count =
            ::pwrite(file, bytes.data() + written, bytes.size() - written, at + static_cast<off_t>(written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            Fail(SaveError::Write, count < 0 ? errno : EIO);
        written += static_cast<std::size_t>(count);
    }
}

} // namespace nomer
