#pragma once

// Files for tests on every system: a scratch folder of a test's own, what a folder holds, and whole files read
// and written as bytes.

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace nomer::test {

// A folder of its own for one test, removed with everything in it at the end (read-only files and paths longer
// than the system's usual limit too).
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The names in a folder, as the system spells them; on Windows read with the Win32 calls, so that a \\?\ path of
// any length works.
using FolderNames = std::set<std::filesystem::path::string_type>;
FolderNames Names(const std::filesystem::path& folder);

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
// Makes the folders on the way.
void WriteTextFile(const std::filesystem::path& path, const std::string& text);

} // namespace nomer::test
