#pragma once

#include "core/windows/WinHandles.h"

#include <windows.h>

#include <string>

// How LoadLibraryExW is to take a library of Windows' own from the system folder and from nowhere else.
struct SystemLibraryLoad {
    std::wstring file; // the library's name, or its full path
    DWORD flags;
    friend bool operator==(const SystemLibraryLoad&, const SystemLibraryLoad&) = default;
};

// With the search flag where the system knows it (where AddDllDirectory exists: Windows 8 and later, Windows 7
// and Vista with update KB2533623); without it LoadLibraryExW refuses the flag as an invalid parameter, and the
// full path in the system folder, its dependencies looked for there first, does the same.
SystemLibraryLoad ChooseSystemLibraryLoad(const std::wstring& name, bool hasSearchFlags,
                                          const std::wstring& systemFolder);

// The library name from the system folder; null, with the system's error code, where it can't be loaded.
nomer::UniqueModule LoadSystemLibrary(const std::wstring& name);
