// The Windows text helpers: UTF-8 <-> UTF-16 and the system's error text.
#include "core/windows/WinText.h"

#include <gtest/gtest.h>

#include <windows.h>

TEST(WinText, ConvertsUtf8AndUtf16BothWays)
{
    // Byte escapes keep the UTF-8 side independent of the source file's encoding: \xD0\x9E is
    // (0x10 << 6) + 0x1E = 0x41E, the first letter expected.
    const std::pair<const char*, const wchar_t*> cases[] = {
        {"", L""},
        {"NOMER_C.JPG", L"NOMER_C.JPG"},
        {"\xD0\x9E\xD0\x9F\xD0\xA0\xD0\x95\xD0\x94\xD0\x95\xD0\x9B\xD0\x98\xD0\xA2\xD0\xAC C:\\",
         L"\u041E\u041F\u0420\u0415\u0414\u0415\u041B\u0418\u0422\u042C C:\\"},
        {"\xF0\x9F\x98\x80", L"\U0001F600"}, // outside the basic plane: a surrogate pair
    };
    for (const auto& [utf8, utf16] : cases) {
        EXPECT_EQ(nomer::Utf16FromUtf8(utf8), utf16) << utf8;
        EXPECT_EQ(nomer::Utf8FromUtf16(utf16), utf8) << utf8;
    }
}

TEST(WinText, SystemErrorTextHasNoLineBreakOrFinalFullStop)
{
    // Windows' own English messages for these codes end in a full stop and a line break, so
    // passing them through unchanged would fail.
    for (const DWORD code : {ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_FILE_NOT_FOUND}) {
        const std::string text = nomer::SystemErrorText(code);
        // Stops the test here on an empty text, because back() below is undefined for one.
        ASSERT_FALSE(text.empty()) << code;
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
        EXPECT_NE(text.back(), '.') << text;
    }
}
