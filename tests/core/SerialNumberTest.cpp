#include "core/SerialNumber.h"

#include "core/Error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/statfs.h>
#endif

TEST(FormatVolumeSerial, WritesHighHalfThenLowHalfAsEightUpperCaseDigits)
{
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0x00000000u, "00000000"}, // zero is eight zeros, not an empty or short text
        {0x0001FFFFu, "0001FFFF"}, // high half first
        {0x0ABC0DEFu, "0ABC0DEF"}, // both halves keep their leading zeros
        {0x00000001u, "00000001"}, {0x12345678u, "12345678"}, {0xABCDEF01u, "ABCDEF01"}, // letters are upper case
        {0xFFFF0000u, "FFFF0000"}, {0xFFFFFFFFu, "FFFFFFFF"}, {0x1234ABCDu, "1234ABCD"},
    };
    for (const auto& [serial, text] : cases)
        EXPECT_EQ(nomer::FormatVolumeSerial(serial), text) << std::hex << serial;
}

namespace {

// Whether this machine surely gives its system volume a number, asked here without the program: Windows answers
// for "C:\"; on Linux the kernel's filesystem ID of "/" is not zero, which the reader takes when nothing better
// is readable. Where it does not, the program may rightly say that it cannot read the number.
bool SystemVolumeHasANumber()
{
#ifdef _WIN32
    DWORD serial = 0;
    return GetVolumeInformationA("C:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0) != 0;
#else
    struct statfs root = {};
    return statfs("/", &root) == 0 && (root.f_fsid.__val[0] != 0 || root.f_fsid.__val[1] != 0);
#endif
}

} // namespace

TEST(DriveCSerialText, ReadsThisMachinesNumberAsEightHexDigits)
{
    nomer::SerialText text;
    try {
        text = nomer::DriveCSerialText();
    } catch (const nomer::Error& error) {
        const std::string message = error.what();
        EXPECT_EQ(message.rfind("Cannot read the serial number of drive C:\\. ", 0), 0u) << message;
        ASSERT_FALSE(SystemVolumeHasANumber()) << "the system gives drive C: a number, yet: " << message;
        GTEST_SKIP() << "this machine's system volume has no number to read: " << message;
    }
    ASSERT_EQ(text.size(), 8u);
    EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF"), nomer::SerialText::npos) << text;
    EXPECT_EQ(nomer::DriveCSerialText(), text) << "the same volume gives the same number on every press";
}
