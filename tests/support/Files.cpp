#include "tests/support/Files.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#endif

namespace nomer::test {

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// Through the \\?\ form, which reaches paths of any length, and read-only files too.
void RemoveTree(const std::wstring& path)
{
    // DeleteFileW refuses a read-only file, so the attributes are reset first.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (DeleteFileW(path.c_str()))
        return;
    // DeleteFileW fails on a folder, and RemoveDirectoryW wants it empty, so the children go
    // first.
    for (const std::wstring& name : Names(path))
        RemoveTree(path + L'\\' + name);
    RemoveDirectoryW(path.c_str());
}

void RemoveTree(const fs::path& path)
{
    RemoveTree(LR"(\\?\)" + fs::absolute(path).wstring());
}
#else
void RemoveTree(const fs::path& path)
{
    // A test may have taken the owner's rights away from its folder.
    std::error_code ignored;
    // The error_code overloads report instead of throwing; the destructor calls this, and an
    // exception leaving it would end the program.
    fs::permissions(path, fs::perms::owner_all, ignored);
    fs::remove_all(path, ignored);
}
#endif

} // namespace

ScratchFolder::ScratchFolder()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = fs::temp_directory_path() / ("nomer-test-" + std::to_string(random()));
        // False means the name is already taken, so another random number is drawn.
        if (fs::create_directory(path_))
            return;
    }
    throw std::runtime_error("no scratch folder could be made in " + fs::temp_directory_path().string());
}

ScratchFolder::~ScratchFolder()
{
    RemoveTree(path_);
}

#ifdef _WIN32
FolderNames Names(const fs::path& folder)
{
    FolderNames names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder.native() + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        // Following "." or ".." would send RemoveTree round in circles or up into the parent.
        if (const std::wstring_view name(found.cFileName); name != L"." && name != L"..")
            names.emplace(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}
#else
FolderNames Names(const fs::path& folder)
{
    FolderNames names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().native());
    return names;
}
#endif

std::vector<std::uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    // Stream buffer iterators skip no whitespace; a file that didn't open gives an empty vector.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteTextFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace nomer::test
