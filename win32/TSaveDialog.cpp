#include "win32/TSaveDialog.h"

#include "core/Error.h"
#include "core/windows/WinText.h"
#include "win32/SystemLibrary.h"

#include <cderr.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace {

// Room for the longest path Windows takes, with its terminating null.
constexpr std::size_t FileBufferLength = 32768;

template <typename Function>
Function* Procedure(HMODULE library, const char* name)
{
    const FARPROC procedure = library != nullptr ? GetProcAddress(library, name) : nullptr;
    if (procedure == nullptr)
        throw nomer::Error("Cannot load comdlg32.dll. " + nomer::SystemErrorText(GetLastError()));
    return reinterpret_cast<Function*>(reinterpret_cast<void*>(procedure));
}

// What CommDlgExtendedError's code means to the user, in the words of Windows' documentation of the codes.
// The program's own settings rule out the rest (a wrong structure size, template, instance or hook).
std::string DialogErrorText(DWORD code)
{
    switch (code) {
    case FNERR_BUFFERTOOSMALL:
        return "Cannot take the file name from the save dialog. The name is longer than " +
               std::to_string(FileBufferLength - 1) + " characters";
    case FNERR_INVALIDFILENAME:
        return "Cannot show the save dialog. The file name is invalid";
    case CDERR_DIALOGFAILURE:
        return "Cannot show the save dialog. The dialog box could not be created";
    case CDERR_INITIALIZATION:
    case CDERR_MEMALLOCFAILURE:
    case CDERR_MEMLOCKFAILURE:
    case FNERR_SUBCLASSFAILURE:
        return "Cannot show the save dialog. Not enough memory is available";
    case CDERR_FINDRESFAILURE:
    case CDERR_LOADRESFAILURE:
    case CDERR_LOCKRESFAILURE:
    case CDERR_LOADSTRFAILURE:
        return "Cannot show the save dialog. A resource of the dialog could not be loaded";
    default:
        break;
    }
    char number[16];
    std::snprintf(number, sizeof number, "0x%04lX", static_cast<unsigned long>(code));
    return std::string("Cannot show the save dialog. Common dialog error ") + number;
}

} // namespace

void TSaveDialog::SetCalls(SaveDialogCalls calls)
{
    calls_ = std::move(calls);
}

void TSaveDialog::LoadSystemCalls()
{
    if (!library_)
        // Only from the system folder, never from the working directory.
        library_ = LoadSystemLibrary(L"comdlg32.dll");
    calls_.getSaveFileName = Procedure<BOOL WINAPI(OPENFILENAMEW*)>(library_.get(), "GetSaveFileNameW");
    calls_.extendedError = Procedure<DWORD WINAPI()>(library_.get(), "CommDlgExtendedError");
}

bool TSaveDialog::Execute(HWND owner)
{
    if (!calls_.getSaveFileName || !calls_.extendedError)
        LoadSystemCalls();
    std::wstring file = FileName;
    file.resize(std::max(FileBufferLength, FileName.size() + 1), L'\0');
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
    if (calls_.getSaveFileName(&dialog)) {
        FileName = file.c_str();
        return true;
    }
    // FALSE is both the user's cancel, with no error code, and a dialog that failed.
    const DWORD code = calls_.extendedError();
    if (code == 0)
        return false;
    throw nomer::Error(DialogErrorText(code));
}
