#pragma once

#include "tests/core/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

// Real filesystem images, made by the real mkfs tools once for the whole suite.
class VolumeImages : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    static std::string Image(const std::string& name);

    // The last 8 hex digits of ext4.img's UUID.
    static constexpr std::uint32_t Ext4Serial = 0xE82C3301u;
    static constexpr std::uint32_t BtrfsSerial = 0x3A4B5C6Du;
    static constexpr std::uint32_t FatSerial = 0x1234ABCDu;
    static constexpr std::uint32_t NtfsSerial = 0x89ABCDEFu;
    static constexpr std::uint32_t XfsSerial = 0xAABBCCDDu;

private:
    static std::unique_ptr<nomer::test::ScratchFolder> folder_;
};
