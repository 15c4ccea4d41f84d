#include "core/SerialNumber.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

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

TEST(DriveCSerialText, ReadsThisMachinesNumberAsEightHexDigits)
{
    const nomer::SerialText text = nomer::DriveCSerialText();
    ASSERT_EQ(text.size(), 8u);
    EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF"), nomer::SerialText::npos) << text;
    EXPECT_EQ(nomer::DriveCSerialText(), text) << "the same volume gives the same number on every press";
}
