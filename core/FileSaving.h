#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace nomer {

// Replaces the file at path with exactly these bytes, or leaves everything as it was.
// The bytes go to a new temporary file in the same folder, are flushed to disk and then renamed over the
// target; a symbolic link is written through to the file it names, and an existing file keeps its permissions.
// Throws Error: "Cannot create file "path". reason" when the file can't be created, "Cannot write file
// "path". reason" when writing, flushing or renaming fails. No temporary file is left behind.
void SaveFile(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace nomer
