// Drive C:'s number with real mounts, each made in a forked child's private mount namespace (as root) that
// answers within a time limit: a call that hangs fails the test instead of hanging it.

#include "core/RootVolume.h"
#include "core/SerialNumber.h"
#include "core/StatfsSerial.h"
#include "core/VolumeIdentity.h"

#include "IsolatedChild.h"
#include "TestFiles.h"
#include "VolumeImages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// What the answer of a child is compared with where no identity can be read.
constexpr const char* StatfsFold = "the kernel's filesystem ID";

class RootVolumeMounts : public VolumeImages {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting needs root";
    }

    // Runs body in the child and skips the test where the machine refuses what it needs.
    std::string Answer(const std::function<std::string()>& body)
    {
        const std::string answer = RunInPrivateMountNamespace(body);
        if (answer.starts_with("skip: "))
            skipped_ = answer.substr(6);
        return answer;
    }

    static std::string Folder(const std::filesystem::path& path)
    {
        std::filesystem::create_directories(path);
        return path.string();
    }
    // The number drive C: would have were root the folder, or StatfsFold when it is the kernel's filesystem ID.
    static std::string SerialOfFolder(const std::string& folder)
    {
        const nomer::SystemPaths paths{folder, "/proc/self/mountinfo", "/dev/disk/by-uuid"};
        const auto serial = nomer::FormatVolumeSerial(nomer::RootVolumeSerial(paths));
        return serial == nomer::FormatVolumeSerial(nomer::SerialFromStatfs(folder)) ? StatfsFold : serial;
    }
    static void Mount(const std::string& source, const std::string& target, const char* type, unsigned long flags)
    {
        if (::mount(source.c_str(), target.c_str(), type, flags, nullptr) != 0)
            throw std::runtime_error("mount " + source + " on " + target + ": " + std::strerror(errno));
    }
    // The loop device that mount(8) set up for the image mounted on the folder.
    static std::string LoopDeviceOf(const std::string& mountPoint)
    {
        auto device = CommandOutput("findmnt -n -r -o SOURCE --mountpoint '" + mountPoint + "'");
        device.erase(device.find_last_not_of('\n') + 1);
        return device;
    }

    ScratchFolder scratch_;
    std::string skipped_;
};

#define SKIP_WHERE_REFUSED()                                                                                           \
    if (!skipped_.empty())                                                                                             \
        GTEST_SKIP() << skipped_;

// ext4 has the loop device's number; btrfs shows an anonymous one and names the loop device in its mount entry.
TEST_F(RootVolumeMounts, AVolumeOnABlockDeviceGivesItsOwnNumber)
{
    const struct {
        const char* image;
        const char* type;
        std::string serial;
    } cases[] = {
        {"ext4.img", "ext4", nomer::FormatVolumeSerial(Ext4Serial)},
        {"btrfs.img", "btrfs", nomer::FormatVolumeSerial(BtrfsSerial)},
        {"fat32.img", "vfat", nomer::FormatVolumeSerial(FatSerial)},
        {"fat-zero.img", "vfat", "00000000"},
    };
    const std::string kernelFilesystems = CommandOutput("cat /proc/filesystems");
    int mounted = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        if (kernelFilesystems.find(std::string("\t") + c.type + "\n") == std::string::npos) {
            std::cout << "This kernel mounts no " << c.type << ": " << c.image << " is left out.\n";
            continue;
        }
        const auto folder = Folder(scratch_ / c.image);
        const auto answer = Answer([&] {
            MountOrSkip("mount -o loop,ro '" + Image(c.image) + "' '" + folder + "'");
            return SerialOfFolder(folder);
        });
        SKIP_WHERE_REFUSED();
        EXPECT_EQ(answer, c.serial);
        ++mounted;
    }
    if (mounted == 0)
        GTEST_SKIP() << "this kernel mounts none of the images";
}

// Filesystems on anonymous device numbers (major 0): the mount entry's source counts only when it is a block
// device; a FIFO, a regular file or a plain word is never opened.
TEST_F(RootVolumeMounts, AnAnonymousDeviceTakesItsMountSourceOnlyWhenThatIsABlockDevice)
{
    const auto fifo = (scratch_ / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto volume = Folder(scratch_ / "volume");
    const struct {
        const char* what;
        std::function<std::string()> source;
        std::string serial;
    } cases[] = {
        {"a word", [] { return std::string("tmpfs"); }, StatfsFold},
        {"a FIFO", [&] { return fifo; }, StatfsFold},
        {"an image file", [&] { return Image("ext4.img"); }, StatfsFold},
        {"a block device", [&] { return LoopDeviceOf(volume); }, nomer::FormatVolumeSerial(Ext4Serial)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto folder = Folder(scratch_ / "root");
        const auto answer = Answer([&] {
            MountOrSkip("mount -o loop,ro '" + Image("ext4.img") + "' '" + volume + "'");
            Mount(c.source(), folder, "tmpfs", 0);
            return SerialOfFolder(folder);
        });
        SKIP_WHERE_REFUSED();
        EXPECT_EQ(answer, c.serial);
    }
}

// Mounting over "/" changes what the mount table says, not what "/" is for the process that did it.
TEST_F(RootVolumeMounts, AMountOverRootLeavesTheProcesssRootAndItsNumber)
{
    const std::string real = nomer::DriveCSerialText();
    const auto fifo = (scratch_ / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto volume = Folder(scratch_ / "volume");
    const struct {
        const char* what;
        std::function<void()> mountOverRoot;
    } cases[] = {
        {"a tmpfs whose source is a FIFO", [&] { Mount(fifo, "/", "tmpfs", 0); }},
        {"an ext4 volume bound over it",
         [&] {
             MountOrSkip("mount -o loop,ro '" + Image("ext4.img") + "' '" + volume + "'");
             Mount(volume, "/", nullptr, MS_BIND);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto answer = Answer([&] {
            c.mountOverRoot();
            return nomer::DriveCSerialText();
        });
        SKIP_WHERE_REFUSED();
        EXPECT_EQ(answer, real);
    }
}

// A chroot's "/" is whatever folder it names: the volume's top or any folder inside it. Without /sys in it, the
// device's node is found by its number under /dev.
TEST_F(RootVolumeMounts, AChrootIntoAVolumeGivesThatVolumesNumberFromAnyOfItsFolders)
{
    const struct {
        std::string inside;
        std::vector<std::string> systemFolders;
    } cases[] = {
        {"", {"proc", "sys", "dev"}},
        {"inner/folder", {"proc", "sys", "dev"}},
        {"inner/folder", {"proc", "dev"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("chroot into the volume's /" + c.inside + " with " + std::to_string(c.systemFolders.size()) +
                     " system folders");
        const auto volume = Folder(scratch_ / "volume");
        const auto answer = Answer([&] {
            MountOrSkip("mount -o loop '" + Image("ext4.img") + "' '" + volume + "'");
            const auto root = std::filesystem::path(volume) / c.inside;
            std::filesystem::remove_all(root / "sys");
            for (const auto& system : c.systemFolders)
                Mount("/" + system, Folder(root / system), nullptr, MS_BIND | MS_REC);
            if (::chroot(root.c_str()) != 0 || ::chdir("/") != 0)
                throw SkipInChild{std::string("chroot refused: ") + std::strerror(errno)};
            return nomer::DriveCSerialText();
        });
        SKIP_WHERE_REFUSED();
        EXPECT_EQ(answer, nomer::FormatVolumeSerial(Ext4Serial));
    }
}

// udev's record is read through libudev only where udev runs, and only when the device itself can't be opened.
TEST_F(RootVolumeMounts, UdevsRecordStandsInForADeviceThatCannotBeOpened)
{
    const auto volume = Folder(scratch_ / "volume");
    const auto answer = Answer([&] {
        MountOrSkip("mount -o loop,ro '" + Image("ext4.img") + "' '" + volume + "'");
        Mount("tmpfs", "/run", "tmpfs", 0); // a /run of the child's own, where the test plays udev
        const std::string device = LoopDeviceOf(volume);
        struct stat status {};
        ::stat(device.c_str(), &status);
        const dev_t number = status.st_rdev;
        const auto text = [](const std::optional<nomer::VolumeIdentity>& identity) {
            return identity ? identity->type + " " + identity->uuid : std::string("nothing");
        };
        // The record as udevd writes it for a block device.
        WriteTextFile("/run/udev/data/b" + std::to_string(major(number)) + ":" + std::to_string(minor(number)),
                      "E:ID_FS_TYPE=vfat\nE:ID_FS_UUID=1111-2222\n");
        std::string answers = "no udev: " + text(nomer::ReadUdevIdentity(number));
        WriteTextFile("/run/udev/control", "");
        answers += "; udev: " + text(nomer::ReadUdevIdentity(number));
        answers += "; no path: " + text(nomer::ReadVolumeIdentity({number, ""}, "/run/none"));
        answers += "; the device: " + text(nomer::ReadVolumeIdentity({number, device}, "/run/none"));
        return answers;
    });
    SKIP_WHERE_REFUSED();
    EXPECT_EQ(answer, "no udev: nothing; udev: vfat 1111-2222; no path: vfat 1111-2222; "
                      "the device: ext4 3f2504e0-4f89-41d3-9a0c-0305e82c3301");
}

} // namespace
