#pragma once

#include "core/Error.h"

#include <cstdint>
#include <span>
#include <string>

namespace nomer {

// Writes exactly these bytes to the file at path. A new file appears whole or not at all. An existing file is
// replaced just as atomically where the replacement can keep all the file was (owner, group, permissions,
// links, attributes); otherwise it is written in place and keeps them. A symbolic link is written through to
// the file it names. Throws Error: "Cannot create file "path". reason" when the file can't be created or
// opened, "Cannot write file "path". reason" when writing, flushing or renaming fails; the path is always the
// one given. No temporary file is left behind.
void SaveFile(const std::string& path, std::span<const std::uint8_t> bytes);

// The two failures' messages, the same on every platform; reason is the system's text.
Error CannotCreateFile(const std::string& path, const std::string& reason);
Error CannotWriteFile(const std::string& path, const std::string& reason);

// The step a save failed in, which picks its message: creating or opening the file (and finding a device, pipe,
// link or folder put at the name when the new file takes it), or writing, flushing or renaming it.
enum class SaveStep { Create, Write };

// How a system's saver carries a failure up to its SaveFile: the step, and the system's own code for the
// reason (errno, a Win32 error code), which only that system can put in words.
template <typename Code>
struct SaveFailure {
    SaveStep step;
    Code code;
};

// The message for a failure in that step.
Error SaveError(SaveStep step, const std::string& path, const std::string& reason);

} // namespace nomer
