#pragma once

#include <cerrno>

namespace nomer {

// How the parts of a save report a failure: the system's error number and the step it stopped in. SaveFile
// turns it into one of its two messages, in one place.
enum class SaveStep { Create, Write };

struct SaveFailure {
    SaveStep step;
    int error;
};

[[noreturn]] inline void FailCreating(int error)
{
    throw SaveFailure{SaveStep::Create, error};
}

[[noreturn]] inline void FailWriting(int error)
{
    throw SaveFailure{SaveStep::Write, error};
}

// The answers that mean "not this way" rather than "the disk failed": another way may still work.
inline bool IsRefusal(int error)
{
    return error == EACCES || error == EPERM || error == EBUSY || error == EXDEV;
}

} // namespace nomer
