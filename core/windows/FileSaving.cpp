#include "core/FileSaving.h"

#include "core/RemoveUnlessKept.h"
#include "core/UniqueDescriptor.h"
#include "core/windows/WinFileCalls.h"
#include "core/windows/WinSavePath.h"
#include "core/windows/WinText.h"

#include <algorithm>
#include <random>
#include <string_view>
#include <utility>

namespace nomer {

namespace {

// A failure inside the saver: the step, and Windows' code for the reason. It never leaves SaveFile, which
// words it as a SaveError.
struct SaveFailure {
    SaveError::Step step;
    DWORD code;
};

[[noreturn]] void Fail(SaveError::Step step, DWORD code)
{
    throw SaveFailure{step, code};
}

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A file handle, closed through the table.
struct TableCloser {
    using Value = HANDLE;
    static HANDLE None() { return INVALID_HANDLE_VALUE; }
    BOOL Close(HANDLE handle) const { return calls->closeHandle(handle); }
    const WinFileCalls* calls = nullptr;
};
using File = UniqueDescriptor<TableCloser>;

File OpenedFile(const WinFileCalls& calls, HANDLE handle)
{
    return File(handle, TableCloser{&calls});
}

// Closing can be the first to report that the data did not reach the disk.
void CloseChecked(File& file)
{
    if (!file.Close())
        Fail(SaveError::Write, GetLastError());
}

// A name of the saver's own beside the target, removed at the end unless it became the target or may hold the
// only copy left of the user's file.
class OwnName {
public:
    OwnName(const WinFileCalls& calls, std::wstring path) : path_(std::move(path)), removal_(Removal{&calls, &path_}) {}
    const std::wstring& Path() const { return path_; }
    void Keep() { removal_.Keep(); }

private:
    struct Removal {
        const WinFileCalls* calls;
        const std::wstring* path;
        void operator()() const { calls->deleteFile(path->c_str()); }
    };
    std::wstring path_;
    RemoveUnlessKept<Removal> removal_;
};

// Where a save goes: the path as Windows resolves it, and the file that has that name now.
struct SaveTarget {
    std::wstring path;    // full, in the \\?\ form
    File file;            // the existing file, open for writing; not open where nothing has the name yet
    bool inPlace = false; // the file has to be written where it is
};

// The path Windows itself has for an open file or folder, links and junctions followed; empty where it won't say.
std::wstring FinalPath(const WinFileCalls& calls, HANDLE handle)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = calls.getFinalPathNameByHandle(handle, path.data(), static_cast<DWORD>(path.size()),
                                                            FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length);
    }
}

// Whether the name leads to the file by another way than its own folder: a symbolic link (or a junction in the
// name) whose file lies elsewhere. Replacing such a name would put the new file where the link was and leave, or
// under Wine even remove, the file it names; the file is written where it is instead, as the link promises. A
// path that can't be compared (an 8.3 name, a final path Windows won't give) is written in place too: that only
// gives up the atomic replacement.
bool ReachedThroughLink(const WinFileCalls& calls, HANDLE file, const std::wstring& target)
{
    const DWORD attributes = calls.getFileAttributes(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return true;
    const std::wstring_view folder = FolderOf(target);
    File folderHandle =
        OpenedFile(calls, calls.createFile(std::wstring(folder).c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folderHandle.IsOpen())
        return true;
    std::wstring expected = FinalPath(calls, folderHandle.Get());
    const std::wstring found = FinalPath(calls, file);
    if (expected.empty() || found.empty())
        return true;
    if (expected.back() != L'\\')
        expected += L'\\';
    expected += target.substr(folder.size());
    return CompareStringOrdinal(expected.c_str(), static_cast<int>(expected.size()), found.c_str(),
                                static_cast<int>(found.size()), TRUE) != CSTR_EQUAL;
}

// Opens the file that has the target's name now, for writing, if any. Everything that would stop the
// replacement is found before anything is made: a file open elsewhere without read, write or delete sharing (a
// sharing violation; ReplaceFileW reads and deletes it), a read-only file or a folder (access denied), a device.
void OpenExisting(const WinFileCalls& calls, SaveTarget& target)
{
    bool deletable = true;
    HANDLE handle = calls.createFile(target.path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, ShareAll, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
    DWORD error = GetLastError();
    if (handle == INVALID_HANDLE_VALUE && error == ERROR_ACCESS_DENIED) {
        // Writable but not to be read, deleted or renamed: it keeps its name and is written where it is.
        deletable = false;
        handle = calls.createFile(target.path.c_str(), GENERIC_WRITE, ShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
        error = GetLastError();
    }
    target.file = OpenedFile(calls, handle);
    target.inPlace = !deletable;
    if (!target.file.IsOpen()) {
        if (error == ERROR_FILE_NOT_FOUND && deletable)
            return;
        Fail(SaveError::Create, error);
    }
    if (calls.getFileType(handle) != FILE_TYPE_DISK)
        Fail(SaveError::Create, ERROR_ACCESS_DENIED);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!calls.getFileInformationByHandle(handle, &information))
        Fail(SaveError::Create, GetLastError());
    // Windows refuses to write a read-only file; this says so where the account may write it regardless.
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
        Fail(SaveError::Create, ERROR_ACCESS_DENIED);
    // A replacement would leave the old bytes under every other link, as it would on Linux.
    if (information.nNumberOfLinks > 1 || ReachedThroughLink(calls, handle, target.path))
        target.inPlace = true;
}

// The bytes written at the file's present position, in chunks WriteFile takes.
void WriteChunks(const WinFileCalls& calls, File& file, std::span<const std::uint8_t> bytes)
{
    for (std::size_t written = 0; written < bytes.size();) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
        DWORD count = 0;
        if (!calls.writeFile(file.Get(), bytes.data() + written, chunk, &count, nullptr))
            Fail(SaveError::Write, GetLastError());
        if (count == 0)
            Fail(SaveError::Write, ERROR_WRITE_FAULT);
        written += count;
    }
}

void MoveTo(const WinFileCalls& calls, File& file, std::uint64_t offset)
{
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(offset);
    if (!calls.setFilePointer(file.Get(), position, nullptr, FILE_BEGIN))
        Fail(SaveError::Write, GetLastError());
}

// Cut to the present position and made durable.
void Finish(const WinFileCalls& calls, File& file)
{
    if (!calls.setEndOfFile(file.Get()) || !calls.flushFileBuffers(file.Get()))
        Fail(SaveError::Write, GetLastError());
    CloseChecked(file);
}

// The whole stream, cut to its length and made durable.
void WriteWhole(const WinFileCalls& calls, File& file, std::span<const std::uint8_t> bytes)
{
    WriteChunks(calls, file, bytes);
    Finish(calls, file);
}

// Written over the old bytes, keeping the file's identity and links. A full disk stops it before the first old
// byte changes: the space is asked for first, and the part beyond the old end is written before the rest (a
// filesystem may grant an allocation it can't keep, as Wine's drives on Linux do), then taken back if it does not
// fit.
void WriteInPlace(const WinFileCalls& calls, File& file, std::span<const std::uint8_t> bytes)
{
    LARGE_INTEGER size{};
    if (!calls.getFileSize(file.Get(), &size))
        Fail(SaveError::Write, GetLastError());
    const auto oldSize = static_cast<std::uint64_t>(size.QuadPart);
    std::span<const std::uint8_t> head = bytes;
    if (bytes.size() > oldSize) {
        try {
            FILE_ALLOCATION_INFO allocation{};
            allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(bytes.size());
            if (!calls.setFileInformationByHandle(file.Get(), FileAllocationInfo, &allocation, sizeof allocation) &&
                GetLastError() == ERROR_DISK_FULL)
                Fail(SaveError::Write, ERROR_DISK_FULL);
            MoveTo(calls, file, oldSize);
            WriteChunks(calls, file, bytes.subspan(static_cast<std::size_t>(oldSize)));
            if (!calls.flushFileBuffers(file.Get()))
                Fail(SaveError::Write, GetLastError());
        } catch (const SaveFailure&) {
            // Back to the old length: the old bytes were never touched.
            LARGE_INTEGER position{};
            position.QuadPart = static_cast<LONGLONG>(oldSize);
            if (calls.setFilePointer(file.Get(), position, nullptr, FILE_BEGIN))
                calls.setEndOfFile(file.Get());
            throw;
        }
        head = bytes.first(static_cast<std::size_t>(oldSize));
    }
    MoveTo(calls, file, 0);
    WriteChunks(calls, file, head);
    MoveTo(calls, file, bytes.size());
    Finish(calls, file);
}

// A fresh temporary name: 18 characters, so that it fits wherever the target's name does.
std::wstring TemporaryName()
{
    static constexpr std::wstring_view Letters = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::wstring name = L"~nomer";
    for (int index = 0; index < 8; ++index)
        name.push_back(Letters[random() % Letters.size()]);
    return name + L".tmp";
}

constexpr int NameAttempts = 100;

// The new file, made in the target's folder so that it can take the target's name. Fails with the system's code.
struct Temporary {
    std::wstring path;
    HANDLE handle;
    DWORD error;
};

Temporary CreateTemporary(const WinFileCalls& calls, std::wstring_view folder)
{
    for (int attempt = 0;; ++attempt) {
        std::wstring path = std::wstring(folder) + TemporaryName();
        const HANDLE handle =
            calls.createFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        const DWORD error = GetLastError();
        if (handle != INVALID_HANDLE_VALUE || (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) ||
            attempt == NameAttempts)
            return {std::move(path), handle, error};
    }
}

// A name nothing has, for ReplaceFileW's backup: it must not replace anything there.
std::wstring UnusedName(const WinFileCalls& calls, std::wstring_view folder)
{
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        std::wstring path = std::wstring(folder) + TemporaryName();
        if (calls.getFileAttributes(path.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND)
            return path;
    }
    Fail(SaveError::Write, ERROR_FILE_EXISTS);
}

bool Exists(const WinFileCalls& calls, const std::wstring& path)
{
    return calls.getFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Only "not found" says a name is gone: a name that can't be looked at may still hold a file.
bool Gone(const WinFileCalls& calls, const std::wstring& path)
{
    return calls.getFileAttributes(path.c_str()) == INVALID_FILE_ATTRIBUTES &&
           (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND);
}

// Puts the new file in the old one's place with ReplaceFileW, which keeps the old file's security, attributes and
// streams. With a backup name both files keep a name whatever fails (1176: both as they were; 1177: the old file
// under the backup name, the new one under its own). What each name holds afterwards is read from the folder,
// not inferred from the error code. A file is removed only while the target's name holds one, and the moves
// never replace, so neither the old nor the new bytes are ever lost.
void Replace(const WinFileCalls& calls, const std::wstring& target, OwnName& temporary)
{
    OwnName backup(calls, UnusedName(calls, FolderOf(target)));
    if (calls.replaceFile(target.c_str(), temporary.Path().c_str(), backup.Path().c_str(),
                          REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        temporary.Keep();
        return;
    }
    const DWORD error = GetLastError();
    if (Exists(calls, target)) {
        if (!Gone(calls, temporary.Path()))
            Fail(SaveError::Write, error); // the old file is in place: the new one goes
        temporary.Keep();                  // the new file took the name after all
        return;
    }
    // The old file has left the name: the new one goes in, or else the old one comes back.
    temporary.Keep();
    if (calls.moveFile(temporary.Path().c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
        return;
    if (calls.moveFile(backup.Path().c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
        calls.deleteFile(temporary.Path().c_str());
    else
        backup.Keep();
    Fail(SaveError::Write, error);
}

// Resolves the path as Windows does, refusing a name no file can have, and opens the file that has it.
SaveTarget OpenTarget(const WinFileCalls& calls, const std::wstring& given)
{
    SavePath resolved = ResolveSavePath(given);
    if (resolved.error != ERROR_SUCCESS)
        Fail(SaveError::Create, resolved.error);
    SaveTarget target;
    target.path = std::move(resolved.path);
    OpenExisting(calls, target);
    return target;
}

void Save(const WinFileCalls& calls, const std::wstring& given, std::span<const std::uint8_t> bytes)
{
    SaveTarget target = OpenTarget(calls, given);
    if (target.inPlace)
        return WriteInPlace(calls, target.file, bytes);

    const Temporary made = CreateTemporary(calls, FolderOf(target.path));
    if (made.handle == INVALID_HANDLE_VALUE) {
        // A folder that takes no new file still lets an existing one be written where it is.
        if (target.file.IsOpen() && made.error == ERROR_ACCESS_DENIED)
            return WriteInPlace(calls, target.file, bytes);
        Fail(SaveError::Create, made.error);
    }
    OwnName temporary(calls, made.path);
    File file = OpenedFile(calls, made.handle); // closed before its name is removed on a failure
    WriteWhole(calls, file, bytes);

    if (target.file.IsOpen()) {
        CloseChecked(target.file); // ReplaceFileW opens it again, and the old file must not stay open under the backup
        return Replace(calls, target.path, temporary);
    }
    if (calls.moveFile(temporary.Path().c_str(), target.path.c_str(), MOVEFILE_WRITE_THROUGH)) {
        temporary.Keep();
        return;
    }
    const DWORD error = GetLastError();
    // A file that appeared at the name meanwhile is replaced like any existing one.
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        return Replace(calls, target.path, temporary);
    Fail(SaveError::Write, error);
}

} // namespace

void SaveFile(const std::string& path, std::span<const std::uint8_t> bytes, const WinFileCalls& calls)
{
    try {
        Save(calls, Utf16FromUtf8(path), bytes);
    } catch (const SaveFailure& failure) {
        throw SaveError(failure.step, path, SystemErrorText(failure.code));
    }
}

void SaveFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    SaveFile(path, bytes, WinFileCalls{});
}

} // namespace nomer
