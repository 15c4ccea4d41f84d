#include "core/FileSaving.h"

#include "core/Error.h"
#include "core/WinHandles.h"
#include "core/WinText.h"

#include <algorithm>
#include <random>

namespace nomer {

namespace {

[[noreturn]] void CannotCreate(const std::string& path, DWORD code)
{
    throw CannotCreateFile(path, SystemErrorText(code));
}

[[noreturn]] void CannotWrite(const std::string& path, DWORD code)
{
    throw CannotWriteFile(path, SystemErrorText(code));
}

std::wstring FolderOf(const std::wstring& path)
{
    const std::size_t separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos)
        return L".";
    return path.substr(0, separator + 1); // "C:\" keeps its backslash
}

// Removes the temporary file unless it has become the target.
class TemporaryFile {
public:
    explicit TemporaryFile(std::wstring path) : path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        if (!path_.empty())
            DeleteFileW(path_.c_str());
    }
    const std::wstring& Path() const { return path_; }
    void Keep() { path_.clear(); }

private:
    std::wstring path_;
};

std::wstring TemporaryName()
{
    static constexpr wchar_t Letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::wstring name = L"~nomer";
    for (int index = 0; index < 8; ++index)
        name.push_back(Letters[random() % (std::size(Letters) - 1)]);
    return name + L".tmp";
}

// The whole stream, then the disk's own copy made durable.
void WriteAll(HANDLE file, const std::string& path, std::span<const std::uint8_t> bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
        DWORD count = 0;
        if (!WriteFile(file, bytes.data() + written, chunk, &count, nullptr))
            CannotWrite(path, GetLastError());
        written += count;
    }
    if (!FlushFileBuffers(file))
        CannotWrite(path, GetLastError());
}

// Where the folder takes no new file or refuses the replacement, the existing file is rewritten where it is:
// it keeps its identity, at the price of atomicity.
void WriteInPlace(const std::wstring& target, const std::string& path, std::span<const std::uint8_t> bytes)
{
    UniqueKernelHandle file(
        CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE)
        CannotCreate(path, GetLastError());
    WriteAll(file.get(), path, bytes);
    if (!SetEndOfFile(file.get()) || !FlushFileBuffers(file.get()))
        CannotWrite(path, GetLastError());
    if (!CloseHandle(file.release()))
        CannotWrite(path, GetLastError());
}

} // namespace

void SaveFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const std::wstring target = Utf16FromUtf8(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool replacing = attributes != INVALID_FILE_ATTRIBUTES;
    // A folder is no place for a picture, and a read-only file is not replaced behind its owner's back.
    if (replacing && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
        CannotCreate(path, ERROR_ACCESS_DENIED);

    const std::wstring folder = FolderOf(target);
    std::wstring temporaryPath;
    UniqueKernelHandle file(INVALID_HANDLE_VALUE);
    for (int attempt = 0; file.get() == INVALID_HANDLE_VALUE; ++attempt) {
        temporaryPath = folder + (folder.ends_with(L'\\') || folder.ends_with(L'/') ? L"" : L"\\") + TemporaryName();
        file.reset(
            CreateFileW(temporaryPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.get() != INVALID_HANDLE_VALUE)
            break;
        const DWORD error = GetLastError();
        if (replacing && error == ERROR_ACCESS_DENIED)
            return WriteInPlace(target, path, bytes);
        if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 100)
            CannotCreate(path, error);
    }
    TemporaryFile temporary(temporaryPath);
    WriteAll(file.get(), path, bytes);
    if (!CloseHandle(file.release()))
        CannotWrite(path, GetLastError());

    if (replacing) {
        // ReplaceFileW keeps the old file's security, attributes and streams on the new content.
        if (ReplaceFileW(target.c_str(), temporary.Path().c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                         nullptr)) {
            temporary.Keep();
            return;
        }
        const DWORD error = GetLastError();
        // Both files still have their own names: the target is untouched and can be written in place.
        if (error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_ACCESS_DENIED)
            return WriteInPlace(target, path, bytes);
        CannotWrite(path, error);
    }
    if (!MoveFileExW(temporary.Path().c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
        CannotWrite(path, GetLastError());
    temporary.Keep();
}

} // namespace nomer
