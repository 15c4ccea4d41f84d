#include "core/windows/WinSavePath.h"

#include "core/windows/WinText.h"

#include <algorithm>

namespace nomer {

namespace {

std::wstring_view NameOf(std::wstring_view path)
{
    return path.substr(path.find_last_of(L'\\') + 1);
}

wchar_t AsciiUpper(wchar_t letter)
{
    return letter >= L'a' && letter <= L'z' ? static_cast<wchar_t>(letter - L'a' + L'A') : letter;
}

// What Windows' naming rules allow as a file's name. A device name stands for the device with any extension
// (NUL.txt is NUL); in the \\?\ form they, and the forbidden characters, would make files no other program opens.
bool IsFileName(std::wstring_view name)
{
    if (name.empty() || name.back() == L'.' || name.back() == L' ' ||
        name.find_first_of(LR"(<>:"/\|?*)") != name.npos ||
        std::any_of(name.begin(), name.end(), [](wchar_t letter) { return letter < 32; }))
        return false;
    std::wstring base(name.substr(0, name.find(L'.')));
    while (!base.empty() && base.back() == L' ')
        base.pop_back();
    std::transform(base.begin(), base.end(), base.begin(), AsciiUpper);
    for (const std::wstring_view device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (base == device)
            return false;
    const bool numbered = base.size() == 4 && (base.starts_with(L"COM") || base.starts_with(L"LPT"));
    return !numbered || std::wstring_view(L"0123456789\u00B9\u00B2\u00B3").find(base[3]) == std::wstring_view::npos;
}

} // namespace

SavePath ResolveSavePath(const std::wstring& given)
{
    if (given.find(L'\0') != given.npos)
        return {{}, ERROR_INVALID_NAME};
    std::wstring full = given;
    if (!given.starts_with(LR"(\\?\)")) {
        for (DWORD size = MAX_PATH;;) {
            full.resize(size);
            const DWORD length = GetFullPathNameW(given.c_str(), size, full.data(), nullptr);
            if (length == 0)
                return {{}, GetLastError()};
            if (length < size) {
                full.resize(length);
                break;
            }
            size = length;
        }
        // A device name resolves into the device namespace: no file can be made there.
        if (full.starts_with(LR"(\\.\)"))
            return {{}, ERROR_INVALID_NAME};
    }
    const std::wstring_view name = NameOf(full);
    if (!IsFileName(name))
        return {{}, ERROR_INVALID_NAME};
    // The longest name NTFS, FAT, exFAT and ReFS take; found here, not by the last rename.
    if (name.size() > 255)
        return {{}, ERROR_FILENAME_EXCED_RANGE};
    return {ExtendedLengthPath(full), ERROR_SUCCESS};
}

std::wstring_view FolderOf(std::wstring_view path)
{
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

} // namespace nomer
