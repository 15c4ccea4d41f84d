#pragma once

#include "core/windows/WinHandles.h"

#include <windows.h>

#include <commdlg.h>

#include <functional>
#include <string>

// The two calls of the common dialogs' library the save dialog makes. The program takes the system's; a test
// puts in stand-ins that fail the way Windows documents, which the real dialog does not do on demand.
struct SaveDialogCalls {
    std::function<BOOL(OPENFILENAMEW*)> getSaveFileName;
    std::function<DWORD()> extendedError;
};

// The save dialog's settings, given on every press, and the system's dialog that asks for the file.
class TSaveDialog {
public:
    std::wstring Filter; // pairs of description and pattern, each ended by L'\0'; the list by one more
    std::wstring DefaultExt;
    std::wstring FileName;
    // Shows the dialog modally over owner; true with FileName set to the chosen path, false on cancel. A dialog
    // that fails raises the error with what went wrong.
    bool Execute(HWND owner);

    // Instead of the system's calls, loaded at the first Execute.
    void SetCalls(SaveDialogCalls calls);

private:
    void LoadSystemCalls();

    SaveDialogCalls calls_;
    // The common dialogs' library, loaded at the first Execute: linked in, it and the shell libraries it
    // brings would be loaded and initialised before the window could first paint.
    nomer::UniqueModule library_;
};
