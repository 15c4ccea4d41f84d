#include "core/linux/RootVolume.h"
#include "core/Error.h"
#include "core/IdentitySerial.h"
#include "core/SerialNumber.h"
#include "core/linux/IdentitySources.h"
#include "core/linux/RootMount.h"
#include "core/linux/StatfsSerial.h"

#include "tests/core/TestFiles.h"
#include "tests/core/VolumeImages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using namespace nomer::test;

using nomer::ProbeStatus;
using nomer::VolumeIdentity;

TEST_F(VolumeImages, EachFilesystemGivesTheNumberWindowsShowsForIt)
{
    const struct {
        const char* image;
        const char* type;
        std::optional<std::uint32_t> serial;
    } cases[] = {
        {"fat12.img", "vfat", FatSerial},       {"fat16.img", "vfat", FatSerial},  {"fat32.img", "vfat", FatSerial},
        {"fat-zero.img", "vfat", 0u}, // libblkid reports no UUID for a zero serial
        {"exfat.img", "exfat", FatSerial},      {"ntfs.img", "ntfs", 0x89ABCDEFu}, // the low half of the 64-bit serial
        {"ntfs-half.img", "ntfs", 0x89ABCDEFu},                                    // only the upper half changed
        {"ext4.img", "ext4", Ext4Serial},                                          // the UUID's last 8 digits
        {"btrfs.img", "btrfs", BtrfsSerial},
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

// ext4 with a stale iso9660 signature: libblkid finds both; the type the kernel mounted picks the ext4 one.
TEST_F(VolumeImages, AnAmbivalentProbeIsSettledByTheMountedType)
{
    EXPECT_EQ(nomer::ProbeVolumeIdentity(Image("ambivalent.img")).status, ProbeStatus::NothingFound);
    for (const char* mounted : {"ext4", "ext3"}) {
        const auto probe = nomer::ProbeVolumeIdentity(Image("ambivalent.img"), mounted);
        ASSERT_EQ(probe.status, ProbeStatus::Found) << mounted;
        EXPECT_EQ(nomer::SerialFromIdentity(probe.identity), Ext4Serial);
    }
    for (const char* mounted : {"xfs", "fuseblk"})
        EXPECT_EQ(nomer::ProbeVolumeIdentity(Image("ambivalent.img"), mounted).status, ProbeStatus::NothingFound)
            << mounted;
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
        {{"ext4", ""}, std::nullopt},                          // a UUID filesystem without one says nothing
        {{"iso9660", "2023-01-01-12-00-00-00"}, std::nullopt}, // a date, not a number
        {{"zfs_member", "1234567890123456"}, std::nullopt},    // a decimal number
        {{"ext4", "3f2504e0-4f89-41d3-9a0c-0305e82c330g"}, std::nullopt},
        {{"vfat", "1234-ABCD-"}, std::nullopt},
        {{"", "-"}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nomer::SerialFromIdentity(c.identity), c.serial) << c.identity.type << " " << c.identity.uuid;
}

TEST(MountTable, FindsRootsEntryByMountIdOrDeviceNumberWithEscapesAndOptionalFields)
{
    ScratchFolder folder;
    const auto mountInfo = folder / "mountinfo";
    WriteTextFile(mountInfo,
                  "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
                  "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                  "23 22 0:44 / /\\040 rw - tmpfs tmpfs rw\n"
                  "27 22 0:44 /@ / rw,relatime shared:5 master:1 propagate_from:2 - btrfs /dev/my\\040disk rw\n"
                  "28 27 0:50 / /home rw - tmpfs tmpfs rw\n"
                  "29 28 0:51 / /broken rw tmpfs\n");
    const struct {
        nomer::MountKey key;
        std::optional<std::string> entry;
    } cases[] = {
        {{27, 0}, "btrfs /dev/my disk"},       // its escape undone, after three optional fields
        {{23, makedev(0, 44)}, "tmpfs tmpfs"}, // the mount ID decides
        {{99, makedev(8, 1)}, std::nullopt},
        {{29, 0}, std::nullopt},                                // no separator, no entry
        {{std::nullopt, makedev(0, 44)}, "btrfs /dev/my disk"}, // the last of two with that number
        {{std::nullopt, makedev(8, 1)}, "ext4 /dev/sda1"},
        {{std::nullopt, makedev(0, 99)}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto entry = nomer::FindMountEntry(mountInfo.string(), c.key);
        EXPECT_EQ(entry ? std::optional(entry->type + " " + entry->source) : std::nullopt, c.entry)
            << c.key.mountId.value_or(0) << " " << minor(c.key.deviceNumber);
    }
    EXPECT_FALSE(nomer::FindMountEntry((folder / "missing").string(), {std::nullopt, makedev(8, 1)}));
}

// What decides whether a press may block: the kernel answers from memory only for its own filesystems on a device
// and those that live in memory; overlayfs asks its layers; a FUSE mount's source counts only where root made it.
TEST(RootMount, TellsWhichFilesystemsTheKernelAnswersForAndWhichReachFurther)
{
    const struct {
        dev_t deviceNumber;
        const char* type;
        const char* options;
        bool answersFromMemory, reachesLayersBelow, livesOnDevice;
    } cases[] = {
        {makedev(8, 1), "ext4", "rw", true, false, true},
        {makedev(259, 3), "xfs", "rw", true, false, true},
        {makedev(8, 1), "vfat", "rw,fmask=0022", true, false, true},
        {makedev(0, 31), "btrfs", "rw,subvol=/@", true, false, true}, // subvolumes have anonymous device numbers
        {makedev(0, 25), "tmpfs", "rw,size=100k", true, false, false},
        {makedev(0, 26), "ramfs", "rw", true, false, false},
        {makedev(0, 40), "overlay", "lowerdir=/l,upperdir=/u", true, true, false},
        {makedev(0, 41), "nfs4", "rw,vers=4.2", false, false, false},
        {makedev(0, 42), "cifs", "rw", false, false, false},
        {makedev(8, 2), "fuseblk", "user_id=1000,group_id=1000", false, false, true}, // its device number tells
        {makedev(0, 50), "fuse", "rootmode=40000,user_id=0,group_id=0", false, false, true},
        {makedev(0, 50), "fuse", "user_id=0", false, false, true},
        {makedev(0, 50), "fuse", "user_id=1000,group_id=0", false, false, false},
        {makedev(0, 50), "fuse", "user_id=00,allowuser_id=0", false, false, false}, // only the whole option counts
        {makedev(0, 51), "fuse.sshfs", "user_id=1000", false, false, false},
        {makedev(8, 1), "", "", false, false, true},   // no mount table: the kernel is asked on the thread
        {makedev(0, 60), "", "", false, false, false}, // nothing known at all
    };
    for (const auto& c : cases) {
        const nomer::RootMount mount{c.deviceNumber, c.type, "/dev/source", c.options};
        SCOPED_TRACE(std::string(c.type) + " " + c.options + " on " + std::to_string(major(c.deviceNumber)));
        EXPECT_EQ(mount.AnswersFromMemory(), c.answersFromMemory);
        EXPECT_EQ(mount.ReachesLayersBelow(), c.reachesLayersBelow);
        EXPECT_EQ(mount.LivesOnDevice(), c.livesOnDevice);
    }
}

// A table far longer than one read, root's entry near its end, an escape split between two reads.
TEST(MountTable, ReadsALongTableAcrossItsBlocks)
{
    ScratchFolder folder;
    std::string table;
    for (int id = 100; id < 3100; ++id)
        table += std::to_string(id) + " 1 0:" + std::to_string(id) + " / /m/" + std::to_string(id) +
                 " rw - tmpfs tmpfs\\040" + std::to_string(id) + " rw\n";
    WriteTextFile(folder / "mountinfo", table);
    for (const int id : {100, 1234, 3099}) {
        const auto entry = nomer::FindMountEntry((folder / "mountinfo").string(), {id, 0});
        ASSERT_TRUE(entry) << id;
        EXPECT_EQ(entry->source, "tmpfs " + std::to_string(id));
    }
}

// The kernel's filesystem ID of a folder, its two words folded to 32 bits. Asked with the system call itself:
// coreutils' stat prints only the first word on some 32-bit systems.
std::uint32_t KernelId(const std::string& path)
{
#ifdef SYS_statfs64
    struct statfs64 info = {};
    const long result = ::syscall(SYS_statfs64, path.c_str(), sizeof info, &info);
#else
    struct statfs info = {};
    const long result = ::syscall(SYS_statfs, path.c_str(), &info);
#endif
    EXPECT_EQ(result, 0) << path;
    return static_cast<std::uint32_t>(info.f_fsid.__val[0]) ^ static_cast<std::uint32_t>(info.f_fsid.__val[1]);
}

TEST(SerialFromStatfs, FoldsTheKernelsFilesystemIdAndRaisesTheErrorWhenEvenThatFails)
{
    ScratchFolder folder;
    EXPECT_EQ(nomer::SerialFromStatfs(folder.Path().string()), KernelId(folder.Path().string()));
    for (const auto& root : {(folder / "gone").string(), std::string()}) {
        try {
            nomer::LimitedLookup slowSources;
            nomer::RootVolumeSerial({root, "/proc/self/mountinfo", "/dev/disk/by-uuid"}, slowSources);
            ADD_FAILURE() << "a number was returned that was never read";
        } catch (const nomer::Error& error) {
            EXPECT_STREQ(error.what(), "Cannot read the serial number of drive C:\\. No such file or directory");
        }
    }
}

// Device nodes of the test's own (mknod needs root): their numbers need no device behind them.
class DeviceNodes : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "making device nodes needs root";
    }
    std::string Node(const std::string& name, mode_t type, dev_t number)
    {
        const auto path = (folder_ / name).string();
        if (::mknod(path.c_str(), type | 0600, number) != 0)
            ADD_FAILURE() << "mknod " << path << " refused";
        return path;
    }

    const dev_t Disk = makedev(250, 1);
    ScratchFolder folder_;
};

TEST_F(DeviceNodes, AByUuidLinkCountsOnlyWhenItsTargetIsThatVeryBlockDevice)
{
    const auto links = folder_ / "by-uuid";
    std::filesystem::create_directories(links);
    const struct {
        const char* name;
        std::string target;
    } entries[] = {
        {"1111-1111", Node("char", S_IFCHR, Disk)}, // a character device with the same number
        {"2222-2222", Node("other", S_IFBLK, makedev(250, 2))},
        {"3333-3333", (folder_ / "missing").string()},
        {"3f2504e0-4f89-41d3-9a0c-0305e82c3301", Node("disk", S_IFBLK, Disk)},
    };
    for (const auto& entry : entries)
        std::filesystem::create_symlink(entry.target, links / entry.name);
    const auto identity = nomer::FindUuidLink(links.string(), Disk);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->uuid, "3f2504e0-4f89-41d3-9a0c-0305e82c3301");
    EXPECT_FALSE(nomer::FindUuidLink(links.string(), makedev(250, 3)));
    EXPECT_FALSE(nomer::FindUuidLink((folder_ / "none").string(), Disk));
}

TEST_F(DeviceNodes, ABlockDeviceIsOpenedOnlyWhenItsPathStillNamesThatDevice)
{
    ::mkfifo((folder_ / "fifo").c_str(), 0600);
    WriteTextFile(folder_ / "file", "not a disk");
    const std::string paths[] = {
        "",                                           // no name known
        Node("renumbered", S_IFBLK, makedev(250, 2)), // another device now
        Node("char", S_IFCHR, Disk),
        (folder_ / "fifo").string(), // must not wait for a writer
        (folder_ / "file").string(),
        (folder_ / "missing").string(),
    };
    for (const auto& path : paths)
        EXPECT_EQ(nomer::ProbeBlockDevice({Disk, path}).status, ProbeStatus::CannotOpen) << path;
}

// The stalled device of the lookup tests: a pipe that a lookup reads. Its writing end closes on every way out
// of a test, failed assertions included, so that no lookup is left waiting on it when the process ends.
struct StalledDevice {
    int ends[2] = {-1, -1};
    StalledDevice() { EXPECT_EQ(::pipe(ends), 0); }
    ~StalledDevice()
    {
        ::close(ends[1]); // a lookup still reading gets the end and finishes
        ::close(ends[0]);
    }
    StalledDevice(const StalledDevice&) = delete;
    StalledDevice& operator=(const StalledDevice&) = delete;
};

// A lookup that hangs: the call gives up at the limit with the error; the next calls wait for that same lookup
// rather than start another, and the first after it ends takes its answer; the one after that looks afresh.
TEST(LimitedLookup, GivesUpAtTheLimitAndKeepsOnlyOneLookupWaiting)
{
    const StalledDevice device;
    const auto& channel = device.ends;
    nomer::LimitedLookup lookup;
    const auto message = [&](std::function<std::uint32_t()> body) {
        try {
            return nomer::FormatVolumeSerial(lookup.Run(std::move(body)));
        } catch (const nomer::Error& error) {
            return std::string(error.what());
        }
    };
    const std::string timedOut =
        "Cannot read the serial number of drive C:\\. Timed out: the volume did not answer in time";
    EXPECT_EQ(message([&] {
                  std::uint8_t byte = 0;
                  return ::read(channel[0], &byte, 1) == 1 ? std::uint32_t{byte} : 0u;
              }),
              timedOut);
    EXPECT_EQ(message([] {
                  ADD_FAILURE() << "a second lookup started while the first still waits";
                  return 0u;
              }),
              timedOut);
    ASSERT_EQ(::write(channel[1], "\x2a", 1), 1);
    EXPECT_EQ(message([] { return 7u; }), "0000002A");
    EXPECT_EQ(message([] { return 7u; }), "00000007");
    EXPECT_EQ(message([]() -> std::uint32_t { throw nomer::Error("failed"); }), "failed");
}

// Presses from several threads at once, through copies of one reader: while the lookup waits on a stalled
// device every call waits for that one, and none starts another. The device answers at the end, so that no
// lookup is left waiting.
TEST(LimitedLookup, CallsFromManyThreadsShareTheOneLookupThatWaits)
{
    const StalledDevice device;
    const auto& channel = device.ends;
    nomer::LimitedLookup lookup;
    std::atomic<int> started = 0;
    std::vector<std::string> answers(8);
    std::vector<std::thread> callers;
    for (std::size_t caller = 0; caller < answers.size(); ++caller)
        callers.emplace_back([&, caller] {
            try {
                answers[caller] = nomer::FormatVolumeSerial(lookup.Run([&] {
                    ++started;
                    std::uint8_t byte = 0;
                    return ::read(channel[0], &byte, 1) == 1 ? std::uint32_t{byte} : 0u;
                }));
            } catch (const nomer::Error& error) {
                answers[caller] = error.what();
            }
        });
    for (auto& caller : callers)
        caller.join();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(answers, std::vector<std::string>(answers.size(), "Cannot read the serial number of drive C:\\. "
                                                                "Timed out: the volume did not answer in time"));
    ASSERT_EQ(::write(channel[1], "\x2a", 1), 1);
    EXPECT_EQ(nomer::FormatVolumeSerial(lookup.Run([] { return 7u; })), "0000002A");
}

} // namespace
