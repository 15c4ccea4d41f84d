/*
 * Checks the choice of file name and flags for loading a system DLL, first as plain values against
 * made-up folders, then by loading comdlg32.dll with each answer. The second test passes the
 * machine's real system folder, so the full path built from it has to name an existing file.
 */
#include "win32/SystemLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::wstring SystemFolder()
{
    wchar_t folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    return folder;
}

} // namespace

TEST(SystemLibrary, TakesTheSearchFlagWhereTheSystemHasItAndTheFullPathElsewhere)
{
    EXPECT_EQ(ChooseSystemLibraryLoad(L"comdlg32.dll", true, L"C:\\Windows\\system32"),
              (SystemLibraryLoad{L"comdlg32.dll", LOAD_LIBRARY_SEARCH_SYSTEM32}));
    EXPECT_EQ(ChooseSystemLibraryLoad(L"comdlg32.dll", false, L"C:\\Windows\\system32"),
              (SystemLibraryLoad{L"C:\\Windows\\system32\\comdlg32.dll", LOAD_WITH_ALTERED_SEARCH_PATH}));
    // A root folder already ends in a backslash, so the join must not add another.
    EXPECT_EQ(ChooseSystemLibraryLoad(L"comdlg32.dll", false, L"C:\\"),
              (SystemLibraryLoad{L"C:\\comdlg32.dll", LOAD_WITH_ALTERED_SEARCH_PATH}));
}

// Both answers load the system's common dialogs, with the function the save dialog calls.
TEST(SystemLibrary, EitherChoiceLoadsTheSystemsCommonDialogs)
{
    // Passing the flag by hand exercises the full-path branch even on a system that has the search
    // flag.
    for (const bool hasSearchFlags : {true, false}) {
        const SystemLibraryLoad load = ChooseSystemLibraryLoad(L"comdlg32.dll", hasSearchFlags, SystemFolder());
        const nomer::UniqueModule library(LoadLibraryExW(load.file.c_str(), nullptr, load.flags));
        ASSERT_TRUE(library) << "search flag: " << hasSearchFlags << ", error " << GetLastError();
        EXPECT_NE(GetProcAddress(library.get(), "GetSaveFileNameW"), nullptr) << hasSearchFlags;
    }
    EXPECT_TRUE(LoadSystemLibrary(L"comdlg32.dll"));
}
