#pragma once

#include "core/Error.h"

#include <cstdint>
#include <span>
#include <string>

namespace nomer {

// Writes exactly these bytes to the file at path. A new file appears whole or not at all. An existing file is
// replaced just as atomically where the replacement can keep all the file was (owner, group, permissions,
// links, attributes); otherwise it is written in place and keeps them. A symbolic link is written through to
// the file it names. Throws SaveError; the path in its message is always the one given.
// A temporary name is removed after a failure (on Linux the program holds back signals from outside until a
// save has ended); one stays only where nothing can remove it (SIGKILL, a power loss, a filesystem turned
// read-only meanwhile) or where it holds the only copy left of the old file (Windows, when neither file can
// take the name back).
void SaveFile(const std::string& path, std::span<const std::uint8_t> bytes);

// Why a save failed, as the user reads it, the same on every system: "Cannot create file "path". reason" where
// the file can't be created or opened (or a device, pipe, link or folder is found at the name as the new file
// takes it), "Cannot write file "path". reason" where writing, flushing or renaming fails. The reason is the
// system's text. Each system's saver carries the step and its own error code up to its SaveFile, which words it.
class SaveError : public Error {
public:
    enum Step { Create, Write };
    SaveError(Step step, const std::string& path, const std::string& reason);
};

} // namespace nomer
