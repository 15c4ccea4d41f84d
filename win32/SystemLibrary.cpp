/*
 * Loads a Windows library by one of two routes, the choice kept apart from the system calls so
 * that it depends on its arguments alone.
 */
#include "win32/SystemLibrary.h"

#include <vector>

namespace {

std::wstring SystemFolder()
{
    std::vector<wchar_t> folder(MAX_PATH);
    UINT length = 0;
    // When the buffer is too small the result is the size needed, terminator included; on success
    // it is the length without it, hence >=.
    while ((length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()))) >= folder.size())
        folder.resize(length);
    return std::wstring(folder.data(), length);
}

} // namespace

SystemLibraryLoad ChooseSystemLibraryLoad(const std::wstring& name, bool hasSearchFlags,
                                          const std::wstring& systemFolder)
{
    if (hasSearchFlags)
        return {name, LOAD_LIBRARY_SEARCH_SYSTEM32};
    std::wstring path = systemFolder;
    // "C:\Windows\System32" gets a separator, while a folder already ending in one does not get a
    // second.
    if (!path.empty() && path.back() != L'\\')
        path += L'\\';
    return {path + name, LOAD_WITH_ALTERED_SEARCH_PATH};
}

nomer::UniqueModule LoadSystemLibrary(const std::wstring& name)
{
    const bool hasSearchFlags = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "AddDllDirectory") != nullptr;
    const SystemLibraryLoad load =
        ChooseSystemLibraryLoad(name, hasSearchFlags, hasSearchFlags ? std::wstring() : SystemFolder());
    return nomer::UniqueModule(LoadLibraryExW(load.file.c_str(), nullptr, load.flags));
}
