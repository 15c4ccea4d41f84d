#pragma once

// What the Linux core tests share besides tests/support/Files.h: shell commands, and the bytes the save tests
// write.

#include "tests/support/Files.h"

#include <cstdint>
#include <string>
#include <vector>

// Runs a shell command with the system tools' folders on PATH; returns its exit status.
int RunCommand(const std::string& command);
// Runs a shell command and returns what it printed.
std::string CommandOutput(const std::string& command);

// What a save writes: more than the file-size limits the save tests set let through.
inline const std::vector<std::uint8_t> Picture(100000, 0xA5);
// What a file held before it was saved over: shorter than the picture.
inline const std::string OldContent = "the old picture";
