#pragma once

#include "core/windows/WinHandles.h"

#include <windows.h>

#include <string>

// The save dialog's settings, given on every press, and the system's dialog that asks for the file.
class TSaveDialog {
public:
    std::wstring Filter; // pairs of description and pattern, each ended by L'\0'; the list by one more
    std::wstring DefaultExt;
    std::wstring FileName;
    // Shows the dialog modally over owner; true with FileName set to the chosen path, false on cancel.
    bool Execute(HWND owner);

private:
    // The common dialogs' library, loaded at the first Execute: linked in, it and the shell libraries it
    // brings would be loaded and initialised before the window could first paint.
    nomer::UniqueModule library_;
};
