/*
 * Converts text between UTF-8 and UTF-16, puts full paths into their extended form and fetches
 * system error messages. Both conversions ask Windows for the length first, then fill a string of
 * that size. SystemErrorText trims its message as UTF-16 before converting it.
 */
#include "core/windows/WinText.h"

#include "core/LibraryHandle.h"

#include <windows.h>

namespace nomer {

std::wstring Utf16FromUtf8(std::string_view text)
{
    // Windows treats a source length of zero as an error, so empty text never reaches it.
    if (text.empty())
        return {};
    // Without MB_ERR_INVALID_CHARS, malformed UTF-8 becomes U+FFFD instead of failing the call.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string Utf8FromUtf16(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length, nullptr,
                        nullptr);
    return narrow;
}

std::wstring ExtendedLengthPath(std::wstring_view fullPath)
{
    // Must come first: this prefix also starts with two backslashes and would pass for a network
    // share.
    if (fullPath.starts_with(LR"(\\?\)"))
        return std::wstring(fullPath);
    if (fullPath.starts_with(LR"(\\)"))
        return LR"(\\?\UNC\)" + std::wstring(fullPath.substr(2));
    return LR"(\\?\)" + std::wstring(fullPath);
}

std::string SystemErrorText(unsigned long code)
{
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // Windows allocated the buffer, so LocalFree must release it; text below is only a view and
    // must be converted before owner goes.
    const LibraryHandle<wchar_t, LocalFree> owner(buffer);
    if (length == 0 || buffer == nullptr)
        return "System error " + std::to_string(code);
    std::wstring_view text(buffer, length);
    // The error box adds its own full stop.
    while (!text.empty() &&
           (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' || text.back() == L'.'))
        text.remove_suffix(1);
    return Utf8FromUtf16(text);
}

} // namespace nomer
