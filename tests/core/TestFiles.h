#pragma once

#include <filesystem>
#include <string>

// A folder of its own for one test, removed with everything in it at the end.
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

void WriteTextFile(const std::filesystem::path& path, const std::string& text);

// Runs a shell command with the system tools' folders on PATH; returns its exit status.
int RunCommand(const std::string& command);
// Runs a shell command and returns what it printed.
std::string CommandOutput(const std::string& command);

#include <cstdint>
#include <vector>

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
