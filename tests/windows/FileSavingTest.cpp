// Saving on Windows: UTF-16 paths, the temporary file, ReplaceFileW and MoveFileExW, checked on Wine's files.
#include "core/FileSaving.h"
#include "core/Error.h"
#include "core/WinText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A folder of its own for one test, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder()
    {
        path_ = fs::temp_directory_path() /
                ("nomer-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter_++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(path_, ignored))
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& Path() const { return path_; }
    // The path as the program holds it: UTF-8.
    std::string Utf8(const fs::path& path) const { return nomer::Utf8FromUtf16(path.wstring()); }
    std::vector<std::wstring> Names() const
    {
        std::vector<std::wstring> names;
        for (const auto& entry : fs::directory_iterator(path_))
            names.push_back(entry.path().filename().wstring());
        return names;
    }

private:
    fs::path path_;
    static inline int counter_ = 0;
};

std::vector<std::uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

const std::vector<std::uint8_t> Picture{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0xFF, 0xD9};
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
        nomer::SaveFile(folder.Utf8(target), Picture);
        EXPECT_EQ(ReadBytes(target), Picture);
        EXPECT_EQ(folder.Names(), std::vector<std::wstring>{test.name}) << "no temporary file is left behind";
        nomer::SaveFile(folder.Utf8(target), Picture);
        EXPECT_EQ(ReadBytes(target), Picture) << "saving twice gives the same file";
    }
}

TEST(SaveFile, EachFailureIsReportedWithWindowsTextAndLeavesEverythingAsItWas)
{
    struct Case {
        const char* what;
        const wchar_t* target; // relative to the scratch folder
        const char* message;   // the start of the error's message, "%s" for the path
        bool targetIsReadOnlyFile;
        bool targetIsFolder;
    };
    const Case cases[] = {
        {"missing folder", L"\u043D\u0435\u0442\\NOMER_C.JPG", "Cannot create file \"%s\". ", false, false},
        {"read-only file", L"NOMER_C.JPG", "Cannot create file \"%s\". ", true, false},
        {"a folder", L"NOMER_C.JPG", "Cannot create file \"%s\". ", false, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        ScratchFolder folder;
        const fs::path target = folder.Path() / test.target;
        if (test.targetIsReadOnlyFile) {
            WriteBytes(target, OldContent);
            ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
        }
        if (test.targetIsFolder)
            fs::create_directory(target);
        const auto before = folder.Names();
        const std::string path = folder.Utf8(target);
        try {
            nomer::SaveFile(path, Picture);
            ADD_FAILURE() << "no error";
        } catch (const nomer::Error& error) {
            std::string expected = test.message;
            expected.replace(expected.find("%s"), 2, path);
            const std::string message = error.what();
            EXPECT_EQ(message.substr(0, expected.size()), expected) << message;
            EXPECT_GT(message.size(), expected.size()) << "Windows' own text follows: " << message;
            EXPECT_NE(message.back(), '.') << "the error box adds the full stop: " << message;
        }
        EXPECT_EQ(folder.Names(), before) << "no stray file";
        if (test.targetIsReadOnlyFile) {
            EXPECT_EQ(ReadBytes(target), OldContent);
        }
    }
}

} // namespace
