#pragma once

// What the parts of a save share: how they fail, and the calls more than one of them makes.
//
// One convention for all of them. A failure is thrown, never returned: Fail throws the step it happened in with
// errno, and only SaveFile puts it in words. A bool is an answer, never a failure: to a question (the same
// file? a folder that keeps every name?), or that one way is closed and the caller takes the other (another
// save has the name by now: it is replaced like any existing file; the new file can't be all the old one was:
// the old one is written in place). A caller that has such another way may also catch the refusals thrown from
// below it (IsRefusal) and take it.

#include "core/FileSaving.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <span>

namespace nomer {

[[noreturn]] inline void Fail(SaveStep step, int error)
{
    throw SaveFailure<int>{step, error};
}

// The answers that mean "not this way" rather than "the disk failed": another way may still work.
inline bool IsRefusal(int error)
{
    return error == EACCES || error == EPERM || error == EBUSY || error == EXDEV;
}

bool IsSameFile(const struct stat& one, const struct stat& other);

// Append-only and immutable folders refuse to remove names: a temporary name there could never be removed.
bool FolderKeepsEveryName(int folder);

// Flushes the folder's entries to the disk, where the folder allows it.
void FlushFolder(int folder);

// Writes all the bytes into the file from offset at; a failure is SaveStep::Write.
void WriteAll(int file, std::span<const std::uint8_t> bytes, off_t at = 0);

} // namespace nomer
