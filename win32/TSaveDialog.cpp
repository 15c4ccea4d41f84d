#include "win32/TSaveDialog.h"

#include "core/Error.h"
#include "core/windows/WinText.h"
#include "win32/SystemLibrary.h"

#include <commdlg.h>

bool TSaveDialog::Execute(HWND owner)
{
    if (!library_)
        // Only from the system folder, never from the working directory.
        library_ = LoadSystemLibrary(L"comdlg32.dll");
    const FARPROC procedure = library_ ? GetProcAddress(library_.get(), "GetSaveFileNameW") : nullptr;
    if (procedure == nullptr)
        throw nomer::Error("Cannot load comdlg32.dll. " + nomer::SystemErrorText(GetLastError()));
    const auto getSaveFileName = reinterpret_cast<BOOL(WINAPI*)(OPENFILENAMEW*)>(reinterpret_cast<void*>(procedure));
    std::wstring file = FileName;
    file.resize(32768, L'\0'); // room for the longest path Windows takes
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = Filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrDefExt = DefaultExt.c_str();
    // No overwrite prompt: an existing file is replaced without a question.
    dialog.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;
    if (!getSaveFileName(&dialog))
        return false;
    FileName = file.c_str();
    return true;
}
