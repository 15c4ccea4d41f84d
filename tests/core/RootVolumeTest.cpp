#include "core/Error.h"
#include "core/RootVolume.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>

namespace {

using nomer::ProbeStatus;
using nomer::SystemPaths;
using nomer::VolumeIdentity;

// Real filesystem images, made by the real mkfs tools once for the whole suite and probed as regular files.
class VolumeImages : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = std::make_unique<ScratchFolder>();
        const auto make = [](const std::string& name, const std::string& size, const std::string& commands) {
            const std::string path = (*folder_ / name).string();
            const std::string script = "truncate -s " + size + " '" + path + "' && " + commands;
            ASSERT_EQ(RunCommand("set -e; F='" + path + "'; " + script + " >/dev/null 2>&1"), 0) << script;
        };
        make("fat12.img", "2M", "mkfs.vfat -F 12 -i 1234ABCD \"$F\"");
        make("fat16.img", "20M", "mkfs.vfat -F 16 -i 1234ABCD \"$F\"");
        make("fat32.img", "40M", "mkfs.vfat -F 32 -i 1234ABCD \"$F\"");
        make("fat-zero.img", "2M", "mkfs.vfat -F 12 -i 00000000 \"$F\"");
        make("exfat.img", "8M", "mkfs.exfat \"$F\" && tune.exfat -I 0x1234abcd \"$F\"");
        make("ntfs.img", "8M", "mkntfs -F -Q -q \"$F\" && ntfslabel --new-serial=0123456789ABCDEF \"$F\"");
        make("ntfs-half.img", "8M",
             "mkntfs -F -Q -q \"$F\" && ntfslabel --new-serial=0123456789ABCDEF \"$F\" && "
             "ntfslabel --new-half-serial=FEDCBA98 \"$F\"");
        make("ext4.img", "8M", "mkfs.ext4 -q -F -U 3f2504e0-4f89-41d3-9a0c-0305e82c3301 \"$F\"");
        make("zeros.img", "1M", "true");
    }
    static void TearDownTestSuite() { folder_.reset(); }

    static std::string Image(const std::string& name) { return (*folder_ / name).string(); }

    static std::unique_ptr<ScratchFolder> folder_;
};

std::unique_ptr<ScratchFolder> VolumeImages::folder_;

TEST_F(VolumeImages, EachFilesystemGivesTheNumberWindowsShowsForIt)
{
    const struct {
        const char* image;
        const char* type;
        std::optional<std::uint32_t> serial;
    } cases[] = {
        {"fat12.img", "vfat", 0x1234ABCDu},
        {"fat16.img", "vfat", 0x1234ABCDu},
        {"fat32.img", "vfat", 0x1234ABCDu},
        {"fat-zero.img", "vfat", 0u},       // libblkid reports no UUID for a zero serial
        {"exfat.img", "exfat", 0x1234ABCDu},
        {"ntfs.img", "ntfs", 0x89ABCDEFu},   // the low half of the 64-bit serial
        {"ntfs-half.img", "ntfs", 0x89ABCDEFu}, // only the upper half changed
        {"ext4.img", "ext4", 0xE82C3301u},   // the UUID's last 8 digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        const auto probe = nomer::ProbeVolumeIdentity(Image(c.image));
        ASSERT_EQ(probe.status, ProbeStatus::Found);
        EXPECT_EQ(probe.identity.type, c.type);
        EXPECT_EQ(nomer::SerialFromIdentity(probe.identity), c.serial);
    }
}

TEST_F(VolumeImages, AProbeTellsNothingFoundFromCannotOpen)
{
    EXPECT_EQ(nomer::ProbeVolumeIdentity(Image("zeros.img")).status, ProbeStatus::NothingFound);
    EXPECT_EQ(nomer::ProbeVolumeIdentity(Image("missing.img")).status, ProbeStatus::CannotOpen);
}

TEST(SerialFromIdentity, TakesTheLastEightHexDigitsOfHexIdentitiesOnly)
{
    const struct {
        VolumeIdentity identity;
        std::optional<std::uint32_t> serial;
    } cases[] = {
        {{"vfat", "1234-ABCD"}, 0x1234ABCDu},
        {{"exfat", "0000-0001"}, 0x00000001u},
        {{"ntfs", "0123456789ABCDEF"}, 0x89ABCDEFu},
        {{"btrfs", "3f2504e0-4f89-41d3-9a0c-0305e82c3301"}, 0xE82C3301u},
        {{"xfs", "00000000-0000-0000-0000-000000000000"}, 0u},
        {{"vfat", ""}, 0u},
        {{"exfat", ""}, 0u},
        {{"ntfs", ""}, 0u},
        {{"ext4", ""}, std::nullopt},                            // a UUID filesystem without one says nothing
        {{"iso9660", "2023-01-01-12-00-00-00"}, std::nullopt},    // a date, not a number
        {{"zfs_member", "1234567890123456"}, std::nullopt},       // a decimal number
        {{"ext4", "3f2504e0-4f89-41d3-9a0c-0305e82c330g"}, std::nullopt},
        {{"vfat", "1234-ABCD-"}, std::nullopt},
        {{"", "-"}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nomer::SerialFromIdentity(c.identity), c.serial) << c.identity.type << " " << c.identity.uuid;
}

TEST(MountInfo, UnescapesOctalEscapesAndLeavesBrokenOnesAlone)
{
    EXPECT_EQ(nomer::UnescapeMountField("/mnt/my\\040disk"), "/mnt/my disk");
    EXPECT_EQ(nomer::UnescapeMountField("a\\011b\\012c\\134d"), "a\tb\nc\\d");
    EXPECT_EQ(nomer::UnescapeMountField("\\04"), "\\04");     // too short
    EXPECT_EQ(nomer::UnescapeMountField("\\089"), "\\089");   // not octal
    EXPECT_EQ(nomer::UnescapeMountField("\\400"), "\\400");   // more than a byte
    EXPECT_EQ(nomer::UnescapeMountField("end\\"), "end\\");
}

TEST(MountInfo, FindsTheLastMountOnRootAndSkipsMalformedLines)
{
    const std::string text =
        "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "23 22 0:30 / /\\040 rw - tmpfs tmpfs rw\n"                  // "/ " is not "/"
        "garbage\n"
        "24 22 8:2 / / rw\n"                                           // no separator
        "25 22 x:2 / / rw - ext4 /dev/sdz rw\n"                        // bad device number
        "26 22 8:3 / / rw - ext4\n"                                    // truncated after the type
        "27 22 0:44 / / rw,relatime shared:5 master:1 - btrfs /dev/my\\040disk rw\n"
        "28 27 0:50 / /home rw - tmpfs tmpfs rw";
    const auto root = nomer::FindRootMount(text);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->major, 0u);
    EXPECT_EQ(root->minor, 44u);
    EXPECT_EQ(root->fileSystemType, "btrfs");
    EXPECT_EQ(root->source, "/dev/my disk");

    EXPECT_FALSE(nomer::FindRootMount(""));
    EXPECT_FALSE(nomer::FindRootMount("21 27 0:20 / /proc rw - proc proc rw"));
    const auto mounted = nomer::FindRootMount("1 0 253:7 / /\\040 rw - ext4 a b\n2 0 253:8 / / rw - ext4 /dev/dm-8 rw\n");
    ASSERT_TRUE(mounted);
    EXPECT_EQ(mounted->major, 253u);
    EXPECT_EQ(mounted->minor, 8u);
}

// A system tree of the test's own: mountinfo, sysfs, /dev, udev's records and by-uuid links.
class FakeSystem : public VolumeImages {
protected:
    FakeSystem()
    {
        paths_.mountInfo = (tree_ / "mountinfo").string();
        paths_.sysDevBlock = (tree_ / "sys").string();
        paths_.devDirectory = (tree_ / "dev").string();
        paths_.udevData = (tree_ / "udev").string();
        paths_.diskByUuid = (tree_ / "by-uuid").string();
        paths_.root = tree_.Path().string();
        std::filesystem::create_directories(tree_ / "dev");
    }

    void MountRoot(const std::string& device, const std::string& type, const std::string& source)
    {
        WriteTextFile(tree_ / "mountinfo", "21 27 0:20 / /proc rw - proc proc rw\n"
                                           "27 1 " + device + " / / rw,relatime - " + type + " " + source + " rw\n");
    }
    void DeviceNode(const std::string& number, const std::string& name)
    {
        WriteTextFile(tree_ / "sys" / number / "uevent", "MAJOR=250\nMINOR=1\nDEVNAME=" + name + "\nDEVTYPE=disk\n");
    }
    void LinkImage(const std::string& image, const std::string& name)
    {
        std::filesystem::create_symlink(Image(image), tree_ / "dev" / name);
    }
    // The kernel's filesystem ID of the tree's folder, as coreutils' stat prints it, folded to 32 bits.
    std::uint32_t KernelId()
    {
        const auto id = std::stoull(CommandOutput("stat -f -c %i '" + tree_.Path().string() + "'"), nullptr, 16);
        return static_cast<std::uint32_t>(id >> 32) ^ static_cast<std::uint32_t>(id);
    }

    ScratchFolder tree_;
    SystemPaths paths_;
};

TEST_F(FakeSystem, ProbesTheDeviceThatSysfsNamesForTheRootMount)
{
    MountRoot("250:1", "vfat", "/dev/sdz1");
    DeviceNode("250:1", "sdz1");
    LinkImage("fat32.img", "sdz1");
    EXPECT_EQ(nomer::RootVolumeSerial(paths_), 0x1234ABCDu);
}

TEST_F(FakeSystem, ProbesTheSourceWhenTheDeviceNumberIsAnonymous)
{
    MountRoot("0:44", "ext4", Image("ext4.img"));
    EXPECT_EQ(nomer::RootVolumeSerial(paths_), 0xE82C3301u);
}

TEST_F(FakeSystem, FallsBackToUdevsRecordWhenTheDeviceCannotBeOpened)
{
    MountRoot("250:1", "ext4", "/dev/vdz");
    DeviceNode("250:1", "vdz"); // no such node: opening it fails
    WriteTextFile(tree_ / "udev" / "b250:1", "S:disk/by-uuid/x\nE:ID_FS_UUID=3f2504e0-4f89-41d3-9a0c-0305e82c3301\n"
                                             "E:ID_FS_TYPE=ext4\nE:ID_FS_UUID_ENC=x\n");
    EXPECT_EQ(nomer::RootVolumeSerial(paths_), 0xE82C3301u);

    WriteTextFile(tree_ / "udev" / "b250:1", "E:ID_FS_TYPE=vfat\n"); // a FAT volume with serial 0
    EXPECT_EQ(nomer::RootVolumeSerial(paths_), 0u);
}

TEST_F(FakeSystem, FallsBackToTheKernelsFilesystemIdWhenNoIdentityCanBeRead)
{
    const struct {
        const char* device;
        const char* type;
        const char* source;
        const char* image;
    } cases[] = {
        {"0:50", "overlay", "overlay", nullptr},   // container root
        {"0:51", "tmpfs", "tmpfs", nullptr},
        {"250:1", "ext4", "/dev/sdz1", "zeros.img"}, // the device holds no filesystem libblkid knows
        {"250:1", "ext4", "/dev/sdz1", nullptr},     // cannot be opened, no udev record, no link
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::filesystem::remove(tree_ / "dev" / "sdz1");
        MountRoot(c.device, c.type, c.source);
        DeviceNode("250:1", "sdz1");
        if (c.image)
            LinkImage(c.image, "sdz1");
        EXPECT_EQ(nomer::RootVolumeSerial(paths_), KernelId());
    }
    std::filesystem::remove(tree_ / "mountinfo"); // no /proc at all
    EXPECT_EQ(nomer::RootVolumeSerial(paths_), KernelId());
}

TEST_F(FakeSystem, RaisesAnErrorWhenNothingAtAllCanBeRead)
{
    MountRoot("0:50", "overlay", "overlay");
    paths_.root = (tree_ / "gone").string();
    try {
        nomer::RootVolumeSerial(paths_);
        FAIL() << "a number was returned that was never read";
    } catch (const nomer::Error& error) {
        EXPECT_STREQ(error.what(), "Cannot read the serial number of drive C:\\. No such file or directory");
    }
}

} // namespace

namespace {

// Random and broken mountinfo text: nothing may crash or read outside its input (the sanitizer build checks).
TEST(MountInfo, SurvivesRandomAndMalformedLines)
{
    const std::string valid = "27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda\\040x rw,discard";
    std::string text;
    for (std::size_t cut = 0; cut <= valid.size(); ++cut) // every truncation
        text += valid.substr(0, cut) + "\n";
    for (const char* broken : {"\\", "\\0", "\\01", "\\777 \\", " - ", "- - - - - - - - -", "1 2 3:4 5 / 6 -",
                               "1 2 : / / x - a b c", "1 2 4294967296:1 / / x - a b c", "1 2 -1:-1 / / x - a b c",
                               "\t\t\t", "1 2 3:4 / / o - t s\\", "1 2 3:4 / / o - t s\\04"})
        text += std::string(broken) + "\n";
    text += std::string(1 << 20, 'x') + " " + std::string(1 << 16, '\\') + "\n"; // huge

    std::mt19937 random(20261215);
    const std::string alphabet = "0123456789: -/\\\\abcxyz\t";
    for (int line = 0; line < 20000; ++line) {
        std::string noise(random() % 120, ' ');
        for (char& c : noise)
            c = random() % 16 == 0 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
        text += noise + "\n";
    }
    text += "9 1 8:1 / / rw - ext4 /dev/sda1 rw"; // the last good line on "/" still wins

    const auto root = nomer::FindRootMount(text);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->source, "/dev/sda1");
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        if (const auto entry = nomer::ParseMountInfoLine(rest.substr(0, end))) {
            EXPECT_LE(entry->mountPoint.size(), end);
        }
        nomer::UnescapeMountField(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
}

} // namespace
