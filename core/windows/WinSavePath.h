#pragma once

// The path the Windows saver works on, and Windows' rules for the name at its end.

#include <windows.h>

#include <string>
#include <string_view>

namespace nomer {

struct SavePath {
    std::wstring path; // full, in the \\?\ form that works beyond MAX_PATH
    DWORD error;       // ERROR_SUCCESS, or why no file can have that name
};

// The path as Windows resolves it (relative to the current folder, "." and ".." taken out, "/" made "\",
// trailing dots and spaces dropped), refused where its name is one no file can have: a device name, a forbidden
// character, an empty or overlong name.
SavePath ResolveSavePath(const std::wstring& given);

// The folder part, with its final backslash.
std::wstring_view FolderOf(std::wstring_view path);

} // namespace nomer
