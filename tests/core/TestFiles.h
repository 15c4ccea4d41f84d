#pragma once

#include "tests/support/Files.h"

#include <string>

using nomer::test::ReadBytes;
using nomer::test::ScratchFolder;
using nomer::test::WriteBytes;
using nomer::test::WriteTextFile;

// Runs a shell command with the system tools' folders on PATH; returns its exit status.
int RunCommand(const std::string& command);
// Runs a shell command and returns what it printed.
std::string CommandOutput(const std::string& command);
