#include "core/Error.h"
#include "win32/SystemLibrary.h"
#include "win32/TSaveDialog.h"

#include <gtest/gtest.h>

#include <cderr.h>

#include <string>

namespace {

TSaveDialog OfferedName(const std::wstring& name)
{
    TSaveDialog dialog;
    dialog.Filter = std::wstring(L"JPEG\0*.jpg\0\0", 13);
    dialog.DefaultExt = L"jpg";
    dialog.FileName = name;
    return dialog;
}

// The message the dialog raises, or "cancel" when it returns false without one.
std::string Outcome(TSaveDialog& dialog)
{
    try {
        return dialog.Execute(nullptr) ? "chosen" : "cancel";
    } catch (const nomer::Error& error) {
        return error.what();
    }
}

} // namespace

TEST(SaveDialog, GivesTheSettingsAndTakesTheChosenPath)
{
    TSaveDialog dialog = OfferedName(L"NOMER_C.JPG");
    dialog.SetCalls({[](OPENFILENAMEW* settings) {
                         EXPECT_EQ(std::wstring(settings->lpstrFile), L"NOMER_C.JPG");
                         EXPECT_GE(settings->nMaxFile, 32768u); // the longest path Windows takes
                         EXPECT_EQ(std::wstring(settings->lpstrDefExt), L"jpg");
                         EXPECT_EQ(settings->Flags & OFN_OVERWRITEPROMPT, 0u);
                         wcscpy(settings->lpstrFile, L"C:\\pictures\\serial.jpg");
                         return TRUE;
                     },
                     [] { return DWORD{0}; }});
    EXPECT_EQ(Outcome(dialog), "chosen");
    EXPECT_EQ(dialog.FileName, L"C:\\pictures\\serial.jpg");
}

// FALSE with no extended error is the user's cancel; with one, the dialog failed, and the user is told what
// Windows' documentation says of the code.
TEST(SaveDialog, TellsAFailedDialogFromACancel)
{
    const struct {
        DWORD code;
        std::string outcome;
    } cases[] = {
        {0, "cancel"},
        {FNERR_BUFFERTOOSMALL,
         "Cannot take the file name from the save dialog. The name is longer than 32767 characters"},
        {FNERR_INVALIDFILENAME, "Cannot show the save dialog. The file name is invalid"},
        {CDERR_DIALOGFAILURE, "Cannot show the save dialog. The dialog box could not be created"},
        {CDERR_MEMALLOCFAILURE, "Cannot show the save dialog. Not enough memory is available"},
        {CDERR_INITIALIZATION, "Cannot show the save dialog. Not enough memory is available"},
        {CDERR_LOADRESFAILURE, "Cannot show the save dialog. A resource of the dialog could not be loaded"},
        {CDERR_STRUCTSIZE, "Cannot show the save dialog. Common dialog error 0x0001"},
        {0x7ABC, "Cannot show the save dialog. Common dialog error 0x7ABC"},
    };
    for (const auto& [code, outcome] : cases) {
        TSaveDialog dialog = OfferedName(L"NOMER_C.JPG");
        dialog.SetCalls({[](OPENFILENAMEW*) { return FALSE; }, [code = code] { return code; }});
        EXPECT_EQ(Outcome(dialog), outcome) << std::hex << code;
        EXPECT_EQ(dialog.FileName, L"NOMER_C.JPG") << std::hex << code;
    }
}

// A name offered longer than the buffer is passed whole and ended, not cut off without its terminating null.
TEST(SaveDialog, PassesALongOfferedNameEnded)
{
    const std::wstring name(40000, L'n');
    TSaveDialog dialog = OfferedName(name);
    dialog.SetCalls({[&](OPENFILENAMEW* settings) {
                         EXPECT_EQ(std::wstring(settings->lpstrFile), name);
                         EXPECT_GT(settings->nMaxFile, name.size());
                         return FALSE;
                     },
                     [] { return DWORD{0}; }});
    EXPECT_EQ(Outcome(dialog), "cancel");
}

// The system's own dialog, made to fail before it shows (a structure size it refuses): the failure reaches
// the user as an error, not as a cancel.
TEST(SaveDialog, ARealFailureOfTheSystemsDialogIsAnError)
{
    const nomer::UniqueModule library = LoadSystemLibrary(L"comdlg32.dll");
    ASSERT_TRUE(library);
    const auto getSaveFileName = reinterpret_cast<BOOL(WINAPI*)(OPENFILENAMEW*)>(
        reinterpret_cast<void*>(GetProcAddress(library.get(), "GetSaveFileNameW")));
    const auto extendedError = reinterpret_cast<DWORD(WINAPI*)()>(
        reinterpret_cast<void*>(GetProcAddress(library.get(), "CommDlgExtendedError")));
    ASSERT_NE(getSaveFileName, nullptr);
    ASSERT_NE(extendedError, nullptr);
    TSaveDialog dialog = OfferedName(L"NOMER_C.JPG");
    dialog.SetCalls({[&](OPENFILENAMEW* settings) {
                         settings->lStructSize = 1;
                         return getSaveFileName(settings);
                     },
                     extendedError});
    EXPECT_EQ(Outcome(dialog), "Cannot show the save dialog. Common dialog error 0x0001");
}
