#include "win32/ErrorBox.h"

#include "core/ErrorBoxText.h"
#include "core/windows/WinText.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The application's title: the executable's name without its extension.
std::wstring ApplicationTitle()
{
    std::vector<wchar_t> path(MAX_PATH);
    DWORD length = 0;
    while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) == path.size())
        path.resize(path.size() * 2);
    return std::filesystem::path(std::wstring(path.data(), length)).stem().wstring();
}

} // namespace

void ShowErrorBox(HWND owner, const std::exception_ptr& error) noexcept
{
    try {
        MessageBoxW(owner, nomer::Utf16FromUtf8(nomer::ErrorBoxText(error)).c_str(), ApplicationTitle().c_str(),
                    MB_ICONERROR | MB_OK);
    } catch (...) {
        // Out of memory even for the message: say so without allocating.
        MessageBoxW(owner, L"Out of memory.", L"nomer", MB_ICONERROR | MB_OK);
    }
}
