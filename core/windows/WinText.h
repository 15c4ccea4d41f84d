#pragma once

// Text at the edge of the Windows API: the program's strings are UTF-8, Windows' wide strings UTF-16.

#include <string>
#include <string_view>

namespace nomer {

std::wstring Utf16FromUtf8(std::string_view text);
std::string Utf8FromUtf16(std::wstring_view text);

// A full path in the form Windows' file calls take at any length, past MAX_PATH: C:\dir\x becomes \\?\C:\dir\x,
// \\server\share\x becomes \\?\UNC\server\share\x; a path already in that form is kept.
std::wstring ExtendedLengthPath(std::wstring_view fullPath);

// Windows' own text for a system error code, without the line break and full stop it ends with.
std::string SystemErrorText(unsigned long code);

} // namespace nomer
