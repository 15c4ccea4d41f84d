#pragma once

// Files for tests on every system: a scratch folder of a test's own, and whole files read and written as bytes.

#include <cstdint>
#include <filesystem>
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

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
// Makes the folders on the way.
void WriteTextFile(const std::filesystem::path& path, const std::string& text);

} // namespace nomer::test
