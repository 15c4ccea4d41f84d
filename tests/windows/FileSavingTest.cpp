// Saving on Windows: UTF-16 paths, the temporary file, ReplaceFileW and MoveFileExW, checked on Wine's files;
// the failures no disk gives on demand are made by swapping one call in the saver's table.
#include "core/FileSaving.h"
#include "core/Error.h"
#include "core/windows/WinFileCalls.h"
#include "core/windows/WinText.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace nomer::test;

namespace fs = std::filesystem;

// A path as the program holds it: UTF-8.
std::string Utf8(const fs::path& path)
{
    return nomer::Utf8FromUtf16(path.wstring());
}

// Shorter than the old content, so that replacing a file shows its old end cut off too.
const std::vector<std::uint8_t> Picture{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0xFF, 0xD9};
// Longer than Picture, so a write in place that didn't cut the file to its new length would leave
// a tail of old bytes.
const std::vector<std::uint8_t> OldContent{'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n',
                                           't', '!', '!', '!', '!', '!', '!', '!', '!', '!'};

TEST(SaveFile, WritesNewAndExistingFilesWithExactlyTheBytesAndNothingElseInTheFolder)
{
    struct Case {
        const wchar_t* name;
        bool exists;
    };
    const Case cases[] = {
        {L"NOMER_C.JPG", false},
        {L"NOMER_C.JPG", true},                         // replaced without a question, longer old content truncated
        {L"\u041D\u041E\u041C\u0415\u0420.jpg", false}, // НОМЕР.jpg: Cyrillic, UTF-8 in, UTF-16 to Windows
        {L"\u041D\u041E\u041C\u0415\u0420.jpg", true},
        {L"name with spaces.jpg", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(nomer::Utf8FromUtf16(test.name) + (test.exists ? " (existing)" : " (new)"));
        ScratchFolder folder;
        const fs::path target = folder.Path() / test.name;
        if (test.exists)
            WriteBytes(target, OldContent);
        nomer::SaveFile(Utf8(target), Picture);
        EXPECT_EQ(ReadBytes(target), Picture);
        EXPECT_EQ(Names(folder.Path()), FolderNames{test.name}) << "no temporary file is left behind";
        nomer::SaveFile(Utf8(target), Picture);
        EXPECT_EQ(ReadBytes(target), Picture) << "saving twice gives the same file";
    }
}

// The messages as the user reads them, written out here rather than taken from the code under test.
std::string CannotCreate(const std::string& path, const std::string& reason)
{
    return "Cannot create file \"" + path + "\". " + reason;
}

std::string CannotWrite(const std::string& path, const std::string& reason)
{
    return "Cannot write file \"" + path + "\". " + reason;
}

// Saves and returns the error's message, or "" when the save succeeded.
std::string SaveMessage(const std::string& path, const nomer::WinFileCalls& calls = {},
                        const std::vector<std::uint8_t>& bytes = Picture)
{
    // Only nomer::Error becomes a message. Any other exception goes on to GoogleTest, which fails
    // the test.
    try {
        nomer::SaveFile(path, bytes, calls);
        return {};
    } catch (const nomer::Error& error) {
        return error.what();
    }
}

// All bits set, which is no valid sharing mode. Zero can't mean "not open", because it is the mode
// that shares nothing.
constexpr DWORD NotOpen = ~DWORD{0};
// 304 characters, where NTFS takes 255 in a name. It is a global because the table of cases below
// keeps a pointer to its text.
const std::wstring LongName = std::wstring(300, L'n') + L".jpg";

// A handle another program holds on a file, closed at the end of the scope.
class OpenElsewhere {
public:
    // Opens the file only if it exists. A failed open also leaves INVALID_HANDLE_VALUE, so tests
    // check IsOpen() before they rely on the file being held.
    OpenElsewhere(const fs::path& path, DWORD share)
        : handle_(share == NotOpen ? INVALID_HANDLE_VALUE
                                   : CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr))
    {
    }
    ~OpenElsewhere() { Close(); }
    // Not copyable: two copies would each close the same handle.
    OpenElsewhere(const OpenElsewhere&) = delete;
    OpenElsewhere& operator=(const OpenElsewhere&) = delete;
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    // May be called more than once: the handle is reset, so after an early Close() the destructor
    // does nothing.
    void Close()
    {
        if (IsOpen())
            CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

TEST(SaveFile, WhatCannotBeCreatedOrOpenedIsReportedWithWindowsTextAndLeavesEverythingAsItWas)
{
    struct Case {
        const char* what;
        const wchar_t* target; // relative to the scratch folder
        DWORD code;            // Windows' reason; 0: whichever Windows gives
        bool existingFile;     // holds OldContent
        bool readOnly;
        bool folder;
        DWORD openElsewhere; // the sharing another program opened the file with
    };
    const Case cases[] = {
        {"missing folder", L"\u043D\u0435\u0442\\NOMER_C.JPG", ERROR_PATH_NOT_FOUND, false, false, false, NotOpen},
        {"read-only file", L"NOMER_C.JPG", ERROR_ACCESS_DENIED, true, true, false, NotOpen},
        {"a folder", L"NOMER_C.JPG", 0, false, false, true, NotOpen},
        // Open in another program that does not share all of reading, writing and deleting.
        {"locked, no sharing", L"NOMER_C.JPG", ERROR_SHARING_VIOLATION, true, false, false, 0},
        {"locked, read sharing", L"NOMER_C.JPG", ERROR_SHARING_VIOLATION, true, false, false, FILE_SHARE_READ},
        {"locked, no delete sharing", L"NOMER_C.JPG", ERROR_SHARING_VIOLATION, true, false, false,
         FILE_SHARE_READ | FILE_SHARE_WRITE},
        {"locked, no write sharing", L"NOMER_C.JPG", ERROR_SHARING_VIOLATION, true, false, false,
         FILE_SHARE_READ | FILE_SHARE_DELETE},
        {"locked, no read sharing", L"NOMER_C.JPG", ERROR_SHARING_VIOLATION, true, false, false,
         FILE_SHARE_WRITE | FILE_SHARE_DELETE},
        // Device names, with any extension, and characters no file name may hold.
        {"CON", L"CON", ERROR_INVALID_NAME, false, false, false, NotOpen},
        {"NUL", L"NUL", ERROR_INVALID_NAME, false, false, false, NotOpen},
        {"COM1.jpg", L"COM1.jpg", ERROR_INVALID_NAME, false, false, false, NotOpen},
        {"lpt9.JPG", L"lpt9.JPG", ERROR_INVALID_NAME, false, false, false, NotOpen},
        {"aux .tar.gz", L"aux .tar.gz", ERROR_INVALID_NAME, false, false, false, NotOpen},
        {"a<b.jpg", L"a<b.jpg", ERROR_INVALID_NAME, false, false, false, NotOpen},
        {"a|b.jpg", L"a|b.jpg", ERROR_INVALID_NAME, false, false, false, NotOpen},
        {"a:b.jpg", L"a:b.jpg", ERROR_INVALID_NAME, false, false, false, NotOpen},
        {"a folder's path", L"", ERROR_INVALID_NAME, false, false, false, NotOpen},
        {"a name longer than any file system takes", LongName.c_str(), ERROR_FILENAME_EXCED_RANGE, false, false, false,
         NotOpen},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        ScratchFolder folder;
        const fs::path target = folder.Path().wstring() + L'\\' + test.target; // "a:b" would start a new path
        if (test.existingFile)
            WriteBytes(target, OldContent);
        if (test.readOnly) {
            ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
        }
        if (test.folder)
            fs::create_directory(target);
        OpenElsewhere other(target, test.openElsewhere);
        ASSERT_EQ(other.IsOpen(), test.openElsewhere != NotOpen);
        const auto before = Names(folder.Path());
        const std::string path = Utf8(target);

        const std::string message = SaveMessage(path);
        other.Close();

        if (test.code != 0) {
            EXPECT_EQ(message, CannotCreate(path, nomer::SystemErrorText(test.code)));
        } else {
            const std::string start = CannotCreate(path, "");
            EXPECT_EQ(message.substr(0, start.size()), start) << message;
            EXPECT_GT(message.size(), start.size()) << "Windows' own text follows: " << message;
        }
        EXPECT_FALSE(message.ends_with('.')) << "the error box adds the full stop: " << message;
        EXPECT_EQ(Names(folder.Path()), before) << "nothing made";
        if (test.existingFile) {
            EXPECT_EQ(ReadBytes(target), OldContent);
        }
    }
}

TEST(SaveFile, AFileOpenElsewhereWithEverySharingIsReplacedAndNoBackupStays)
{
    ScratchFolder folder;
    const fs::path target = folder.Path() / L"NOMER_C.JPG";
    WriteBytes(target, OldContent);
    OpenElsewhere viewer(target, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_TRUE(viewer.IsOpen());
    EXPECT_EQ(SaveMessage(Utf8(target)), "");
    EXPECT_EQ(ReadBytes(target), Picture);
    // The old file lives on, nameless, while the viewer holds it (Windows before 10 and Wine keep its name
    // until then); once closed, nothing but the target is left.
    viewer.Close();
    EXPECT_EQ(Names(folder.Path()), FolderNames{L"NOMER_C.JPG"});
}

TEST(SaveFile, AFileWithASecondLinkIsWrittenInPlaceAndBothNamesShowTheNewBytes)
{
    ScratchFolder folder;
    const fs::path target = folder.Path() / L"NOMER_C.JPG";
    const fs::path other = folder.Path() / L"other name.jpg";
    WriteBytes(target, OldContent);
    ASSERT_TRUE(CreateHardLinkW(other.c_str(), target.c_str(), nullptr));
    nomer::SaveFile(Utf8(target), Picture);
    EXPECT_EQ(ReadBytes(target), Picture);
    EXPECT_EQ(ReadBytes(other), Picture) << "the other link sees the same file";
    EXPECT_EQ(Names(folder.Path()), (FolderNames{L"NOMER_C.JPG", L"other name.jpg"}));
}

// Stand-ins for the calls Windows documents failures of. Each does what the documentation says is left behind,
// with the real calls, then fails with the code.
using ReplaceCall = std::function<BOOL(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID)>;
using MoveCall = std::function<BOOL(LPCWSTR, LPCWSTR, DWORD)>;

BOOL Failing(DWORD code)
{
    SetLastError(code);
    return FALSE;
}

// Both files keep their names.
ReplaceCall ReplaceFails(DWORD code)
{
    // Touches no file, so the saver finds the old and the new one where they were.
    return [code](LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID) { return Failing(code); };
}

// The old file under the backup name, the new one under its own.
ReplaceCall ReplaceFailsAfterTheBackup(DWORD code)
{
    return [code](LPCWSTR replaced, LPCWSTR, LPCWSTR backup, DWORD, LPVOID, LPVOID) {
        EXPECT_NE(backup, nullptr) << "a backup name keeps both files named";
        // Flags of 0 forbid replacing, so this move also fails the test if the backup name is
        // already taken.
        EXPECT_TRUE(MoveFileExW(replaced, backup, 0));
        return Failing(code);
    };
}

// The old file gone, the new one under its own name.
ReplaceCall ReplaceFailsLosingTheOld(DWORD code)
{
    return [code](LPCWSTR replaced, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID) {
        // From here on the replacement is the only copy of any picture, so a saver that cleaned it
        // up after the failure would leave nothing.
        EXPECT_TRUE(DeleteFileW(replaced));
        return Failing(code);
    };
}

// The first `failures` moves fail, the rest are real.
MoveCall MoveFails(DWORD code, int failures)
{
    // The count lives in the lambda, which is why it is mutable. With failures = 1 the first call
    // sees 0 < 1 and fails, the second sees 1 < 1 and moves the file for real.
    return [code, failures, count = 0](LPCWSTR from, LPCWSTR to, DWORD flags) mutable {
        return count++ < failures ? Failing(code) : MoveFileExW(from, to, flags);
    };
}

TEST(SaveFile, EachDocumentedFailureLeavesTheOldOrTheNewBytesUnderTheNameAndNothingElse)
{
    enum class Left { Old, New, Nothing };
    struct Case {
        const char* what;
        bool exists;
        std::function<void(nomer::WinFileCalls&)> rig;
        Left left;
        DWORD reported; // 0: the save succeeds
    };
    const Case cases[] = {
        {"ReplaceFileW: 1175, the old file can't be removed", true,
         [](auto& calls) { calls.replaceFile = ReplaceFails(ERROR_UNABLE_TO_REMOVE_REPLACED); }, Left::Old,
         ERROR_UNABLE_TO_REMOVE_REPLACED},
        {"ReplaceFileW: 1176 with a backup name, both keep their names", true,
         [](auto& calls) { calls.replaceFile = ReplaceFails(ERROR_UNABLE_TO_MOVE_REPLACEMENT); }, Left::Old,
         ERROR_UNABLE_TO_MOVE_REPLACEMENT},
        {"ReplaceFileW: 1176, the old file under the backup name", true,
         [](auto& calls) { calls.replaceFile = ReplaceFailsAfterTheBackup(ERROR_UNABLE_TO_MOVE_REPLACEMENT); },
         Left::New, 0},
        {"ReplaceFileW: 1176 as without a backup, the old file gone", true,
         [](auto& calls) { calls.replaceFile = ReplaceFailsLosingTheOld(ERROR_UNABLE_TO_MOVE_REPLACEMENT); }, Left::New,
         0},
        {"ReplaceFileW: 1177, the old file under the backup name", true,
         [](auto& calls) { calls.replaceFile = ReplaceFailsAfterTheBackup(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2); },
         Left::New, 0},
        {"ReplaceFileW: 1177, and the new file can't be moved in either", true,
         [](auto& calls) {
             calls.replaceFile = ReplaceFailsAfterTheBackup(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
             calls.moveFile = MoveFails(ERROR_SHARING_VIOLATION, 1);
         },
         Left::Old, ERROR_UNABLE_TO_MOVE_REPLACEMENT_2},
        {"ReplaceFileW: sharing violation", true,
         [](auto& calls) { calls.replaceFile = ReplaceFails(ERROR_SHARING_VIOLATION); }, Left::Old,
         ERROR_SHARING_VIOLATION},
        {"ReplaceFileW: access denied", true,
         [](auto& calls) { calls.replaceFile = ReplaceFails(ERROR_ACCESS_DENIED); }, Left::Old, ERROR_ACCESS_DENIED},
        {"MoveFileExW: sharing violation", false,
         [](auto& calls) { calls.moveFile = MoveFails(ERROR_SHARING_VIOLATION, 1); }, Left::Nothing,
         ERROR_SHARING_VIOLATION},
        {"MoveFileExW: access denied", false, [](auto& calls) { calls.moveFile = MoveFails(ERROR_ACCESS_DENIED, 1); },
         Left::Nothing, ERROR_ACCESS_DENIED},
        {"a folder that takes no new file: written in place", true,
         [](auto& calls) {
             calls.createFile = [](LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                   DWORD disposition, DWORD flags, HANDLE model) {
                 return disposition == CREATE_NEW
                            ? (SetLastError(ERROR_ACCESS_DENIED), INVALID_HANDLE_VALUE)
                            : CreateFileW(name, access, share, security, disposition, flags, model);
             };
         },
         Left::New, 0},
        {"a file that can be written but not deleted: written in place", true,
         [](auto& calls) {
             calls.createFile = [](LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                   DWORD disposition, DWORD flags, HANDLE model) {
                 return (access & DELETE) != 0 ? (SetLastError(ERROR_ACCESS_DENIED), INVALID_HANDLE_VALUE)
                                               : CreateFileW(name, access, share, security, disposition, flags, model);
             };
             calls.replaceFile = ReplaceFails(ERROR_ACCESS_DENIED); // never reached
         },
         Left::New, 0},
        {"a failed write of the new file", true,
         [](auto& calls) {
             calls.writeFile = [](HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED) { return Failing(ERROR_DISK_FULL); };
         },
         Left::Old, ERROR_DISK_FULL},
        {"a failed flush of the new file", false,
         [](auto& calls) { calls.flushFileBuffers = [](HANDLE) { return Failing(ERROR_DISK_FULL); }; }, Left::Nothing,
         ERROR_DISK_FULL},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        ScratchFolder folder;
        const fs::path target = folder.Path() / L"NOMER_C.JPG";
        if (test.exists)
            WriteBytes(target, OldContent);
        nomer::WinFileCalls calls;
        test.rig(calls);
        const std::string path = Utf8(target);

        const std::string message = SaveMessage(path, calls);

        EXPECT_EQ(message, test.reported == 0 ? "" : CannotWrite(path, nomer::SystemErrorText(test.reported)));
        if (test.left == Left::Nothing) {
            EXPECT_EQ(Names(folder.Path()), FolderNames{});
        } else {
            EXPECT_EQ(Names(folder.Path()), FolderNames{L"NOMER_C.JPG"}) << "no stray file";
            EXPECT_EQ(ReadBytes(target), test.left == Left::Old ? OldContent : Picture);
        }
    }
}

TEST(SaveFile, WhenNeitherFileCanTakeTheNameAgainBothAreKept)
{
    ScratchFolder folder;
    const fs::path target = folder.Path() / L"NOMER_C.JPG";
    WriteBytes(target, OldContent);
    nomer::WinFileCalls calls;
    calls.replaceFile = ReplaceFailsAfterTheBackup(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
    calls.moveFile = MoveFails(ERROR_SHARING_VIOLATION, 2);
    const std::string path = Utf8(target);
    EXPECT_EQ(SaveMessage(path, calls), CannotWrite(path, nomer::SystemErrorText(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)));
    const auto names = Names(folder.Path());
    ASSERT_EQ(names.size(), 2u);
    const auto first = ReadBytes(folder.Path() / *names.begin());
    const auto second = ReadBytes(folder.Path() / *names.rbegin());
    EXPECT_TRUE((first == OldContent && second == Picture) || (first == Picture && second == OldContent))
        << "the old and the new bytes, each under a name of the saver's";
}

TEST(ExtendedLengthPath, PrefixesDrivePathsAndUncPathsAndKeepsPrefixedOnes)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {LR"(C:\dir\NOMER_C.JPG)", LR"(\\?\C:\dir\NOMER_C.JPG)"},
        {LR"(C:\NOMER_C.JPG)", LR"(\\?\C:\NOMER_C.JPG)"},
        {LR"(\\server\share\dir\NOMER_C.JPG)", LR"(\\?\UNC\server\share\dir\NOMER_C.JPG)"},
        {LR"(\\?\C:\dir\NOMER_C.JPG)", LR"(\\?\C:\dir\NOMER_C.JPG)"},
        {LR"(\\?\UNC\server\share\NOMER_C.JPG)", LR"(\\?\UNC\server\share\NOMER_C.JPG)"},
    };
    for (const auto& [full, extended] : cases)
        EXPECT_EQ(nomer::ExtendedLengthPath(full), extended) << nomer::Utf8FromUtf16(full);
}

TEST(SaveFile, PathsAtAndBeyondMaxPathWorkAndEveryCallGetsTheExtendedForm)
{
    struct Case {
        const char* what;
        std::size_t length; // of the target's full path
        bool exists;
    };
    const Case cases[] = {
        {"just under MAX_PATH: the temporary's path goes over", MAX_PATH - 5, false},
        {"just under MAX_PATH, replaced", MAX_PATH - 5, true},
        {"far beyond MAX_PATH", 2 * MAX_PATH + 17, false},
        {"far beyond MAX_PATH, replaced", 2 * MAX_PATH + 17, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        ScratchFolder folder;
        // Folders of 100 characters each, and a name that makes up the length.
        std::wstring folderPath = folder.Path().wstring();
        while (folderPath.size() + 1 + 100 + 1 + 20 < test.length) {
            folderPath += L'\\' + std::wstring(100, L'd');
            ASSERT_TRUE(CreateDirectoryW((LR"(\\?\)" + folderPath).c_str(), nullptr));
        }
        const std::size_t nameLength = test.length - folderPath.size() - 1;
        ASSERT_LE(nameLength, 200u);
        const std::wstring fileName = std::wstring(nameLength - 4, L'n') + L".JPG";
        const std::wstring path = folderPath + L'\\' + fileName;
        ASSERT_EQ(path.size(), test.length);
        const fs::path extended = LR"(\\?\)" + path;
        if (test.exists)
            WriteBytes(extended, OldContent);

        std::vector<std::wstring> paths;
        nomer::WinFileCalls calls;
        calls.createFile = [&paths](LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                    DWORD disposition, DWORD flags, HANDLE model) {
            paths.push_back(name);
            return CreateFileW(name, access, share, security, disposition, flags, model);
        };
        calls.getFileAttributes = [&paths](LPCWSTR name) {
            paths.push_back(name);
            return GetFileAttributesW(name);
        };
        calls.replaceFile = [&paths](LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude,
                                     LPVOID reserved) {
            paths.insert(paths.end(), {replaced, replacement, backup});
            return ReplaceFileW(replaced, replacement, backup, flags, exclude, reserved);
        };
        calls.moveFile = [&paths](LPCWSTR from, LPCWSTR to, DWORD flags) {
            paths.insert(paths.end(), {from, to});
            return MoveFileExW(from, to, flags);
        };
        calls.deleteFile = [&paths](LPCWSTR name) {
            paths.push_back(name);
            return DeleteFileW(name);
        };

        EXPECT_EQ(SaveMessage(nomer::Utf8FromUtf16(path), calls), "");
        EXPECT_EQ(ReadBytes(extended), Picture);
        EXPECT_EQ(Names(LR"(\\?\)" + folderPath), FolderNames{fileName}) << "no temporary or backup file left";
        ASSERT_FALSE(paths.empty());
        for (const std::wstring& used : paths)
            EXPECT_TRUE(used.starts_with(LR"(\\?\)")) << nomer::Utf8FromUtf16(used);
    }
}

TEST(SaveFile, ARelativePathIsTakenFromTheCurrentFolder)
{
    ScratchFolder folder;
    std::wstring previous(MAX_PATH * 4, L'\0');
    previous.resize(GetCurrentDirectoryW(static_cast<DWORD>(previous.size()), previous.data()));
    ASSERT_TRUE(SetCurrentDirectoryW(folder.Path().c_str()));
    const std::string message = SaveMessage("NOMER_C.JPG");
    SetCurrentDirectoryW(previous.c_str());
    EXPECT_EQ(message, "");
    EXPECT_EQ(ReadBytes(folder.Path() / L"NOMER_C.JPG"), Picture);
    EXPECT_EQ(Names(folder.Path()), FolderNames{L"NOMER_C.JPG"});
}

// A symbolic link is written through to the file it names, which keeps its name, and the link stays a link.
// Wine makes no links itself: saving_through_link.sh makes links\pic.jpg -> ..\real\pic.jpg on the host, names
// the folder in NOMER_TEST_LINK_FOLDER, and checks afterwards that the link is still one.
TEST(SaveFile, ThroughASymbolicLinkTheFileItNamesGetsTheBytes)
{
    const char* linked = std::getenv("NOMER_TEST_LINK_FOLDER");
    if (linked == nullptr)
        GTEST_SKIP() << "run by saving_through_link.sh, which makes the link";
    const fs::path folder = nomer::Utf16FromUtf8(linked);
    EXPECT_EQ(SaveMessage(nomer::Utf8FromUtf16((folder / L"links" / L"pic.jpg").wstring())), "");
    EXPECT_EQ(ReadBytes(folder / L"real" / L"pic.jpg"), Picture);
    EXPECT_EQ(ReadBytes(folder / L"links" / L"pic.jpg"), Picture);
    EXPECT_EQ(Names(folder / L"real"), FolderNames{L"pic.jpg"});
    EXPECT_EQ(Names(folder / L"links"), FolderNames{L"pic.jpg"});
}

// A file with a second link, so written in place, on a full drive: the save fails before any old byte changes.
// full_drive.sh makes the drive (a small filesystem on the host, filled up), the file and its link, names the
// folder in NOMER_TEST_FULL_FOLDER, and checks afterwards that the file's bytes are still the old ones.
TEST(SaveFile, OnAFullDriveAFileWrittenInPlaceKeepsItsOldBytes)
{
    const char* full = std::getenv("NOMER_TEST_FULL_FOLDER");
    if (full == nullptr)
        GTEST_SKIP() << "run by full_drive.sh, which fills the drive";
    const fs::path folder = nomer::Utf16FromUtf8(full);
    const auto old = ReadBytes(folder / L"pic.jpg");
    // Larger than the old picture: its end needs space the drive no longer has.
    const std::vector<std::uint8_t> larger(old.size() * 2, 0xA5);
    EXPECT_TRUE(SaveMessage(nomer::Utf8FromUtf16((folder / L"pic.jpg").wstring()), {}, larger)
                    .starts_with("Cannot write file"));
    EXPECT_EQ(ReadBytes(folder / L"pic.jpg"), old);
    EXPECT_EQ(Names(folder), (FolderNames{L"filler", L"pic.jpg", L"second.jpg"}));
}

} // namespace
