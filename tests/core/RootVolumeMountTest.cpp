// Drive C:'s number with real mounts, each made in a forked child's private mount namespace (as root) that
// answers within a time limit: a call that hangs fails the test instead of hanging it.

#include "core/SerialNumber.h"
#include "core/linux/FileDescriptor.h"
#include "core/linux/IdentitySources.h"
#include "core/linux/KernelInterfaces.h"
#include "core/linux/LimitedLookup.h"
#include "core/linux/RootVolume.h"
#include "core/linux/StatfsSerial.h"

#include "tests/core/IsolatedChild.h"
#include "tests/core/TestFiles.h"
#include "tests/core/Tracer.h"
#include "tests/core/VolumeImages.h"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include <fstream>

#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using namespace nomer::test;

// What the answer of a child is compared with where no identity can be read.
constexpr const char* StatfsFold = "the kernel's filesystem ID";
// A child's answer where nothing can be read.
const std::string NoIdentity =
    "error: Cannot read the serial number of drive C:\\. The file system tells no identity of its volume";

// Unmounts a FUSE mount when the child's body ends: its daemon would otherwise keep the child's namespace, and
// itself, alive.
struct FuseUnmount {
    std::string folder;
    ~FuseUnmount() { RunCommand("umount -l '" + folder + "' 2>/dev/null"); }
};

class RootVolumeMounts : public VolumeImages {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting needs root";
        // Other users' children must reach the mount points.
        std::filesystem::permissions(scratch_.Path(),
                                     std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                         std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                         std::filesystem::perms::others_exec);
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
        const auto serial = LookUp(folder);
        return serial == nomer::FormatVolumeSerial(nomer::SerialFromStatfs(folder)) ? StatfsFold : serial;
    }
    // Drive C:'s number were root the folder.
    static std::string LookUp(const std::string& folder)
    {
        nomer::LimitedLookup slowSources;
        return LookUp(folder, slowSources);
    }
    static std::string LookUp(const std::string& folder, nomer::LimitedLookup& slowSources)
    {
        const nomer::SystemPaths paths{folder, "/proc/self/mountinfo", "/dev/disk/by-uuid"};
        return nomer::FormatVolumeSerial(nomer::RootVolumeSerial(paths, slowSources));
    }
    static void Mount(const std::string& source, const std::string& target, const char* type, unsigned long flags)
    {
        if (::mount(source.c_str(), target.c_str(), type, flags, nullptr) != 0)
            throw std::runtime_error("mount " + source + " on " + target + ": " + std::strerror(errno));
    }
    // The loop device that mount(8) set up for the image mounted on the folder.
    static std::string LoopDeviceOf(const std::string& mountPoint)
    {
        auto device = CommandOutput("findmnt -n -r -v -o SOURCE --mountpoint '" + mountPoint + "'");
        device.erase(device.find_last_not_of('\n') + 1);
        return device;
    }

    ScratchFolder scratch_;
    std::string skipped_;
};

// Inside a child, on a mounted volume: a kernel answers the identity question (or refuses it as unknown, ENOTTY);
// only an emulator that does not pass the ioctl on (qemu-user) answers "not implemented", and there the
// kernel's answer these tests expect can't be had.
void SkipWhereTheIdentityQuestionIsNotPassedOn(const std::string& folder)
{
    nomer::FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    nomer::kernel::FsUuid uuid{};
    if (directory.IsOpen() && ::ioctl(directory.Get(), nomer::kernel::GetFsUuid, &uuid) != 0 && errno == ENOSYS)
        throw SkipInChild{"FS_IOC_GETFSUUID is not implemented here (an emulator that does not pass ioctls on)"};
}

#define SKIP_WHERE_REFUSED()                                                                                           \
    if (!skipped_.empty())                                                                                             \
        GTEST_SKIP() << skipped_;

// Lets nobody's user mount FUSE filesystems in this mount namespace, as a system that allows users to does: a
// /dev/fuse anyone may open, and a fuse.conf that allows allow_root.
void LetUsersMountFuse(const std::string& folder)
{
    const auto node = folder + "/fuse";
    const auto conf = folder + "/fuse.conf";
    WriteTextFile(conf, "user_allow_other\n");
    if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(10, 229)) != 0 || ::chmod(node.c_str(), 0666) != 0)
        throw SkipInChild{std::string("mknod /dev/fuse refused: ") + std::strerror(errno)};
    MountOrSkip("mount --bind '" + node + "' /dev/fuse && mount --bind '" + conf + "' /etc/fuse.conf");
}

// A FUSE root has an anonymous device number (major 0) and no identity of its own: its mount entry's source
// counts only when root mounted it (a user's fusermount mount names whatever its user chose) and it is a block
// device; a FIFO, a regular file or a plain word is never opened, and then nothing can be read.
TEST_F(RootVolumeMounts, AFuseRootTakesItsMountSourceOnlyWhenRootMountedItOnABlockDevice)
{
    if (RunCommand("command -v fusefat >/dev/null && command -v setpriv >/dev/null") != 0)
        GTEST_SKIP() << "fusefat (package fusefat) or setpriv is not installed";
    const auto fifo = (scratch_ / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto volume = Folder(scratch_ / "volume");
    // Any FAT image serves, its serial is never read here; the user's copy is one the user may read.
    const auto image = (scratch_ / "fat32.img").string();
    std::filesystem::copy_file(Image("fat32.img"), image);
    ::chmod(image.c_str(), 0644);
    const std::string asNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    const struct {
        const char* what;
        std::function<std::string()> source;
        bool byUser;
        std::string serial;
    } cases[] = {
        {"a word", [] { return std::string("passthrough"); }, false, NoIdentity},
        {"a FIFO", [&] { return fifo; }, false, NoIdentity},
        {"an image file", [&] { return Image("ext4.img"); }, false, NoIdentity},
        {"a block device", [&] { return LoopDeviceOf(volume); }, false, nomer::FormatVolumeSerial(Ext4Serial)},
        {"a block device named by a user's mount", [&] { return LoopDeviceOf(volume); }, true, NoIdentity},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto folder = Folder(scratch_ / "root");
        const uid_t owner = c.byUser ? 65534 : 0;
        ASSERT_EQ(::chown(folder.c_str(), owner, owner), 0) << folder << ": " << std::strerror(errno);
        const auto answer = Answer([&] {
            MountOrSkip("mount -o loop,ro '" + Image("ext4.img") + "' '" + volume + "'");
            if (c.byUser)
                LetUsersMountFuse(Folder(scratch_ / "fuse"));
            MountOrSkip((c.byUser ? asNobody : std::string()) + "fusefat -o ro," +
                        (c.byUser ? "allow_root" : "allow_other") + ",fsname='" + c.source() + "' '" + image + "' '" +
                        folder + "' >/dev/null");
            const FuseUnmount unmount{folder};
            return LookUp(folder);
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

// Runs body in a child that has dropped root for nobody's user and group.
std::string AsUnprivilegedUser(const std::function<std::string()>& body)
{
    return RunInChild([&] {
        constexpr uid_t Nobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setresgid(Nobody, Nobody, Nobody) != 0 ||
            ::setresuid(Nobody, Nobody, Nobody) != 0)
            return std::string("error: cannot drop privileges: ") + std::strerror(errno);
        return body();
    });
}

// A user who makes a user namespace of their own is root there, and their FUSE mount says user_id=0: its source
// is still only text that user chose, and the device it names is never believed, though udev has a record of it.
TEST_F(RootVolumeMounts, AFuseMountInAUsersOwnNamespaceIsNeverTakenForRoots)
{
    if (RunCommand("command -v fusefat >/dev/null") != 0)
        GTEST_SKIP() << "fusefat (package fusefat) is not installed";
    const auto volume = Folder(scratch_ / "volume");
    const auto folder = Folder(scratch_ / "root");
    const auto image = (scratch_ / "fat32.img").string();
    std::filesystem::copy_file(Image("fat32.img"), image);
    ::chmod(image.c_str(), 0644);
    const auto answer = Answer([&] {
        MountOrSkip("mount -o loop,ro '" + Image("ext4.img") + "' '" + volume + "'");
        const std::string device = LoopDeviceOf(volume);
        struct stat status = {};
        if (::stat(device.c_str(), &status) != 0 || !S_ISBLK(status.st_mode))
            throw SkipInChild{"the loop device " + device + " is no block device here"};
        // udev's record of the device, which any user may read.
        Mount("tmpfs", "/run", "tmpfs", 0);
        WriteTextFile("/run/udev/control", "");
        WriteTextFile("/run/udev/data/b" + std::to_string(major(status.st_rdev)) + ":" +
                          std::to_string(minor(status.st_rdev)),
                      "E:ID_FS_TYPE=ext4\nE:ID_FS_UUID=3f2504e0-4f89-41d3-9a0c-0305e82c3301\n");
        return AsUnprivilegedUser([&] {
            // The user's own /proc/self again after the change of identity, as for any process they start.
            if (::prctl(PR_SET_DUMPABLE, 1) != 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                throw SkipInChild{std::string("this machine refuses users a namespace: ") + std::strerror(errno)};
            WriteTextFile("/proc/self/setgroups", "deny");
            WriteTextFile("/proc/self/uid_map", "0 65534 1");
            WriteTextFile("/proc/self/gid_map", "0 65534 1");
            if (::geteuid() != 0)
                throw SkipInChild{"the user's namespace did not take its ID map"};
            MountOrSkip("fusefat -o ro,fsname='" + device + "' '" + image + "' '" + folder + "' >/dev/null");
            const FuseUnmount unmount{folder};
            if (CommandOutput("findmnt -n -r -o OPTIONS --mountpoint '" + folder + "'").find("user_id=0") ==
                std::string::npos)
                throw SkipInChild{"the mount in the namespace does not say user_id=0"};
            return LookUp(folder);
        });
    });
    SKIP_WHERE_REFUSED();
    EXPECT_EQ(answer, NoIdentity);
}

// Root's top folder closed to other users (mode 0711): a user still gets the kernel's answer through a folder
// in it on the same filesystem, as root does; where there is none that they may open, they fall to the device.
TEST_F(RootVolumeMounts, ARootClosedToOtherUsersAnswersThemThroughAFolderInIt)
{
    const auto folder = Folder(scratch_ / "root");
    const auto image = (scratch_ / "ext4.img").string();
    std::filesystem::copy_file(Image("ext4.img"), image);
    const auto answer = Answer([&] {
        MountOrSkip("mount -o loop '" + image + "' '" + folder + "'");
        if (nomer::KernelIdentity(folder, "ext4") == std::nullopt)
            throw SkipInChild{"this kernel tells no ext4 UUID (FS_IOC_GETFSUUID, Linux 6.9)"};
        std::filesystem::create_directory(folder + "/tmp");
        ::chmod((folder + "/tmp").c_str(), 01777);
        ::chmod(folder.c_str(), 0711);
        std::string answers = "root: " + LookUp(folder);
        answers += ", a user: " + AsUnprivilegedUser([&] { return SerialOfFolder(folder); });
        ::chmod((folder + "/tmp").c_str(), 0700);
        answers += ", a user without a folder to open: " + AsUnprivilegedUser([&] { return SerialOfFolder(folder); });
        return answers;
    });
    SKIP_WHERE_REFUSED();
    const std::string ext4 = nomer::FormatVolumeSerial(Ext4Serial);
    EXPECT_EQ(answer, "root: " + ext4 + ", a user: " + ext4 + ", a user without a folder to open: " + StatfsFold);
}

// What an older kernel lacks, played by a seccomp filter that refuses it with the error such a kernel gives:
// statmount (Linux 6.8) with ENOSYS, or one ioctl request with ENOTTY.
struct Refusal {
    long systemCall;
    std::optional<unsigned long> ioctlRequest;
};
const Refusal NoStatmount{nomer::kernel::StatmountSyscall, std::nullopt};
const Refusal NoFsUuid{SYS_ioctl, nomer::kernel::GetFsUuid};

constexpr bool BigEndian = std::endian::native == std::endian::big;

// The architecture this test is built for, as seccomp names it; 0 where this test does not know it.
constexpr std::uint32_t BuildArchitecture()
{
#if defined(__x86_64__)
    return AUDIT_ARCH_X86_64; // x32's calls too, which carry a bit of their own
#elif defined(__i386__)
    return AUDIT_ARCH_I386;
#elif defined(__aarch64__)
    return BigEndian ? 0 : AUDIT_ARCH_AARCH64;
#elif defined(__arm__)
    return BigEndian ? AUDIT_ARCH_ARMEB : AUDIT_ARCH_ARM;
#elif defined(__s390x__)
    return AUDIT_ARCH_S390X;
#elif defined(__s390__)
    return AUDIT_ARCH_S390;
#elif defined(__powerpc64__)
    return BigEndian ? AUDIT_ARCH_PPC64 : AUDIT_ARCH_PPC64LE;
#elif defined(__powerpc__)
    return BigEndian ? AUDIT_ARCH_PPC : 0;
#elif defined(__riscv) && __riscv_xlen == 64
    return AUDIT_ARCH_RISCV64;
#elif defined(__riscv) && __riscv_xlen == 32
    return AUDIT_ARCH_RISCV32;
#elif defined(__loongarch64) && defined(AUDIT_ARCH_LOONGARCH64)
    return AUDIT_ARCH_LOONGARCH64;
#elif defined(__mips__) && _MIPS_SIM == _ABIO32
    return BigEndian ? AUDIT_ARCH_MIPS : AUDIT_ARCH_MIPSEL;
#elif defined(__mips__) && _MIPS_SIM == _ABIN32
    return BigEndian ? AUDIT_ARCH_MIPS64N32 : AUDIT_ARCH_MIPSEL64N32;
#elif defined(__mips__) && _MIPS_SIM == _ABI64
    return BigEndian ? AUDIT_ARCH_MIPS64 : AUDIT_ARCH_MIPSEL64;
#elif defined(__sparc__) && defined(__arch64__)
    return AUDIT_ARCH_SPARC64;
#else
    return 0;
#endif
}

// Where the low half of a system call's 64-bit argument lies in seccomp_data, which holds them in the host's
// byte order.
constexpr std::uint32_t LowHalfOfArgument(std::size_t index)
{
    return static_cast<std::uint32_t>(offsetof(seccomp_data, args) + index * sizeof(std::uint64_t)) +
           (BigEndian ? 4 : 0);
}

void Refuse(const Refusal& refusal)
{
    if (BuildArchitecture() == 0)
        throw SkipInChild{"this test knows no seccomp architecture for the machine it is built for"};
    const auto error = static_cast<std::uint32_t>(refusal.ioctlRequest ? ENOTTY : ENOSYS);
    const auto request = static_cast<std::uint32_t>(refusal.ioctlRequest.value_or(0));
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, BuildArchitecture(), 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(refusal.systemCall), 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        // The request's low half; with none, every call is refused.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, LowHalfOfArgument(1)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, request, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, refusal.ioctlRequest ? SECCOMP_RET_ALLOW : SECCOMP_RET_ERRNO | error),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | error),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        throw SkipInChild{std::string("seccomp refused: ") + std::strerror(errno)};
}

// A chroot's "/" is whatever folder it names: the volume's top or any folder inside it. Without /sys in it, the
// device's node is found by its number under /dev. Without /proc on a kernel without statmount nothing tells the
// mount's type: the kernel's identity is still asked first, and every user gets root's number.
TEST_F(RootVolumeMounts, AChrootIntoAVolumeGivesThatVolumesNumberFromAnyOfItsFolders)
{
    const struct {
        std::string inside;
        std::vector<std::string> systemFolders;
        bool withoutStatmount;
    } cases[] = {
        {"", {"proc", "sys", "dev"}, false},
        {"inner/folder", {"proc", "sys", "dev"}, false},
        {"inner/folder", {"proc", "dev"}, false},
        {"inner/folder", {"sys", "dev"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("chroot into the volume's /" + c.inside + " with " + std::to_string(c.systemFolders.size()) +
                     " system folders" + (c.withoutStatmount ? ", statmount refused" : ""));
        const auto volume = Folder(scratch_ / "volume");
        const auto answer = Answer([&] {
            MountOrSkip("mount -o loop '" + Image("ext4.img") + "' '" + volume + "'");
            SkipWhereTheIdentityQuestionIsNotPassedOn(volume);
            const auto root = std::filesystem::path(volume) / c.inside;
            std::filesystem::remove_all(root / "sys");
            std::filesystem::remove_all(root / "proc");
            for (const auto& system : c.systemFolders)
                Mount("/" + system, Folder(root / system), nullptr, MS_BIND | MS_REC);
            if (::chroot(root.c_str()) != 0 || ::chdir("/") != 0)
                throw SkipInChild{std::string("chroot refused: ") + std::strerror(errno)};
            if (c.withoutStatmount)
                Refuse(NoStatmount);
            return nomer::DriveCSerialText() + ", a user " + AsUnprivilegedUser(nomer::DriveCSerialText);
        });
        SKIP_WHERE_REFUSED();
        EXPECT_EQ(answer, nomer::FormatVolumeSerial(Ext4Serial) + ", a user " + nomer::FormatVolumeSerial(Ext4Serial));
    }
}

// A tmpfs whose source names a block device lives on no device: on a kernel without FS_IOC_GETFSUUID its number
// is its kernel's filesystem ID, never that device's.
TEST_F(RootVolumeMounts, ATmpfsWhoseSourceNamesABlockDeviceIsNeverReadAsThatDevice)
{
    const auto volume = Folder(scratch_ / "volume");
    const auto folder = Folder(scratch_ / "root");
    const auto answer = Answer([&] {
        MountOrSkip("mount -o loop,ro '" + Image("ext4.img") + "' '" + volume + "'");
        Mount(LoopDeviceOf(volume), folder, "tmpfs", 0);
        Refuse(NoFsUuid);
        return SerialOfFolder(folder);
    });
    SKIP_WHERE_REFUSED();
    EXPECT_EQ(answer, StatfsFold);
}

// The device's node swapped for a link to a character device between the lookup's finding it and its opening it
// (held there by strace): only the inode seen to be the block device is opened, the character device never.
TEST_F(RootVolumeMounts, ADeviceNodeSwappedForALinkIsNeverOpenedThroughIt)
{
    if (RunCommand("command -v strace >/dev/null") != 0)
        GTEST_SKIP() << "strace is not installed";
    const auto volume = Folder(scratch_ / "volume");
    const auto node = (scratch_ / "disk").string();
    const auto character = (scratch_ / "character").string();
    ASSERT_EQ(::mknod(character.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
    const nomer::FileDescriptor watch(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    ASSERT_GE(::inotify_add_watch(watch.Get(), character.c_str(), IN_OPEN), 0);
    int ready[2];
    int go[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(go, O_CLOEXEC), 0);
    std::string refusal; // why strace could not trace the child
    bool held = false;   // whether the child was seen held in the open
    const auto answer = RunInPrivateMountNamespace(
        [&] {
            MountOrSkip("mount -o loop,ro '" + Image("ext4.img") + "' '" + volume + "'");
            struct stat device = {};
            if (::stat(LoopDeviceOf(volume).c_str(), &device) != 0 ||
                ::mknod(node.c_str(), S_IFBLK | 0600, device.st_rdev) != 0)
                return std::string("error: no node");
            char word = 0;
            if (::write(ready[1], "r", 1) != 1 || ::read(go[0], &word, 1) != 1 || word != 'g')
                return std::string("error: the tracer did not start");
            const auto probe = nomer::ProbeBlockDevice({device.st_rdev, node}, "ext4");
            return probe.status == nomer::ProbeStatus::Found ? probe.identity.uuid : std::string("not read");
        },
        60,
        [&](pid_t child) {
            // The child's ends only, so that a child that ends early ends the wait for its word.
            ::close(std::exchange(ready[1], -1));
            ::close(std::exchange(go[0], -1));
            char word = 0;
            if (::read(ready[0], &word, 1) != 1)
                return;
            // The first open after the node was found is held until the link has taken its place.
            Tracer tracer(child, "openat:delay_enter=60000000:when=1");
            refusal = tracer.Refusal();
            (void)!::write(go[1], tracer.Attached() ? "g" : "n", 1);
            if (!tracer.Attached())
                return;
            held = WaitsIn(child, {SYS_openat});
            const auto link = (scratch_ / "link").string();
            // Without the swap the lookup would find the node it expects, and the case would pass untried.
            if (::symlink(character.c_str(), link.c_str()) != 0 || ::rename(link.c_str(), node.c_str()) != 0)
                ADD_FAILURE() << "the link could not take the node's place: " << std::strerror(errno);
        });
    for (const int descriptor : {ready[0], ready[1], go[0], go[1]})
        if (descriptor >= 0)
            ::close(descriptor);
    if (!refusal.empty())
        GTEST_SKIP() << "strace cannot trace the lookup here: " << refusal;
    if (answer.starts_with("skip: "))
        GTEST_SKIP() << answer;
    EXPECT_TRUE(held) << "the open was never held: the swap did not come between the lookup and the open";
    inotify_event event{};
    EXPECT_LT(::read(watch.Get(), &event, sizeof event), 0) << "the character device was opened";
    EXPECT_EQ(answer, "3f2504e0-4f89-41d3-9a0c-0305e82c3301");
}

// udev's record is read through libudev only where udev runs, and before the device itself: any user can read it.
TEST_F(RootVolumeMounts, UdevsRecordComesBeforeTheDevice)
{
    const auto volume = Folder(scratch_ / "volume");
    const auto answer = Answer([&] {
        MountOrSkip("mount -o loop,ro '" + Image("ext4.img") + "' '" + volume + "'");
        Mount("tmpfs", "/run", "tmpfs", 0); // a /run of the child's own, where the test plays udev
        const std::string device = LoopDeviceOf(volume);
        struct stat status = {};
        ::stat(device.c_str(), &status);
        const dev_t number = status.st_rdev;
        const auto text = [](const std::optional<nomer::VolumeIdentity>& identity) {
            return identity ? identity->type + " " + identity->uuid : std::string("nothing");
        };
        // The record as udevd writes it for a block device.
        WriteTextFile("/run/udev/data/b" + std::to_string(major(number)) + ":" + std::to_string(minor(number)),
                      "E:ID_FS_TYPE=vfat\nE:ID_FS_UUID=1111-2222\n");
        std::string answers = "no udev: " + text(nomer::ReadUdevIdentity(number));
        answers += "; the device: " + text(nomer::ReadVolumeIdentity({number, device}, "/run/none"));
        WriteTextFile("/run/udev/control", "");
        answers += "; udev: " + text(nomer::ReadUdevIdentity(number));
        answers += "; no path: " + text(nomer::ReadVolumeIdentity({number, ""}, "/run/none"));
        answers += "; udev and the device: " + text(nomer::ReadVolumeIdentity({number, device}, "/run/none"));
        return answers;
    });
    SKIP_WHERE_REFUSED();
    EXPECT_EQ(answer, "no udev: nothing; the device: ext4 3f2504e0-4f89-41d3-9a0c-0305e82c3301; udev: vfat 1111-2222; "
                      "no path: vfat 1111-2222; udev and the device: vfat 1111-2222");
}

struct VolumeCase {
    const char* name;
    const char* image;
    // Mounts $I (the image) on $F (the folder).
    const char* mount;
    // What the machine needs for it: "fs:TYPE" in the kernel, or "tool:PROGRAM".
    std::vector<std::string> needs;
    std::string rootSees;
    std::string userSees; // where udev has no record of the device
    std::string withUdev; // for both, where it has
};

// The case by its name in test listings, rather than its bytes.
void PrintTo(const VolumeCase& volume, std::ostream* out)
{
    *out << volume.name;
}

std::string Hex(std::uint32_t serial)
{
    return nomer::FormatVolumeSerial(serial);
}

// Every volume as the lookup's root, looked up by root and by an unprivileged user, with and without udev's
// record of its device.
class EachVolumeAsRoot : public RootVolumeMounts, public ::testing::WithParamInterface<VolumeCase> {
protected:
    // Plays udev for the mount's source, where that is a block device: a /run of the child's own with the
    // record udevd writes, from libblkid's own udev output for the image.
    static void RecordAsUdev(const std::string& folder, const std::string& image)
    {
        const std::string source = LoopDeviceOf(folder);
        struct stat status = {};
        Mount("tmpfs", "/run", "tmpfs", 0);
        WriteTextFile("/run/udev/control", "");
        if (::stat(source.c_str(), &status) != 0 || !S_ISBLK(status.st_mode))
            return;
        std::string record;
        std::istringstream lines(CommandOutput("blkid -p -o udev '" + image + "'"));
        for (std::string line; std::getline(lines, line);)
            record += "E:" + line + "\n";
        WriteTextFile("/run/udev/data/b" + std::to_string(major(status.st_rdev)) + ":" +
                          std::to_string(minor(status.st_rdev)),
                      record);
    }
};

TEST_P(EachVolumeAsRoot, GivesOneNumberToEveryUser)
{
    const VolumeCase& volume = GetParam();
    const std::string kernelFilesystems = CommandOutput("cat /proc/filesystems");
    for (const auto& need : volume.needs) {
        const std::string what = need.substr(need.find(':') + 1);
        if (need.starts_with("fs:") && kernelFilesystems.find("\t" + what + "\n") == std::string::npos)
            GTEST_SKIP() << "this kernel mounts no " << what;
        if (need.starts_with("tool:") && RunCommand("command -v " + what + " >/dev/null") != 0)
            GTEST_SKIP() << what << " is not installed";
    }
    const auto folder = Folder(scratch_ / "root");
    std::string answers;
    for (const bool udev : {false, true}) {
        for (const bool unprivileged : {false, true}) {
            const auto answer = Answer([&] {
                MountOrSkip("I='" + Image(volume.image) + "' F='" + folder + "'; " + volume.mount);
                const FuseUnmount unmount{folder};
                SkipWhereTheIdentityQuestionIsNotPassedOn(folder);
                if (udev)
                    RecordAsUdev(folder, Image(volume.image));
                return unprivileged ? AsUnprivilegedUser([&] { return LookUp(folder); }) : LookUp(folder);
            });
            SKIP_WHERE_REFUSED();
            answers += std::string(unprivileged ? "user" : "root") + (udev ? " with udev: " : ": ") + answer + "\n";
        }
    }
    EXPECT_EQ(answers, "root: " + volume.rootSees + "\nuser: " + volume.userSees +
                           "\nroot with udev: " + volume.withUdev + "\nuser with udev: " + volume.withUdev + "\n");
}

// The kernel answers for its own filesystems, to every user alike. For FUSE it keeps no identity: the device
// behind it is read, which needs root, or udev's record of it. Where the source is no block device (an image
// file, a word), nothing can be read.
INSTANTIATE_TEST_SUITE_P(
    Volumes, EachVolumeAsRoot,
    ::testing::Values(
        VolumeCase{"ext4",
                   "ext4.img",
                   "mount -o loop,ro \"$I\" \"$F\"",
                   {"fs:ext4"},
                   Hex(0xE82C3301u),
                   Hex(0xE82C3301u),
                   Hex(0xE82C3301u)},
        VolumeCase{"xfs",
                   "xfs.img",
                   "mount -o loop,ro \"$I\" \"$F\"",
                   {"fs:xfs"},
                   Hex(0xAABBCCDDu),
                   Hex(0xAABBCCDDu),
                   Hex(0xAABBCCDDu)},
        VolumeCase{"btrfs",
                   "btrfs.img",
                   "mount -o loop,ro \"$I\" \"$F\"",
                   {"fs:btrfs"},
                   Hex(0x3A4B5C6Du),
                   Hex(0x3A4B5C6Du),
                   Hex(0x3A4B5C6Du)},
        VolumeCase{"ext4_with_a_stale_iso9660_signature",
                   "ambivalent.img",
                   "mount -t ext4 -o loop,ro \"$I\" \"$F\"",
                   {"fs:ext4"},
                   Hex(0xE82C3301u),
                   Hex(0xE82C3301u),
                   Hex(0xE82C3301u)},
        VolumeCase{"vfat",
                   "fat32.img",
                   "mount -o loop,ro \"$I\" \"$F\"",
                   {"fs:vfat"},
                   Hex(0x1234ABCDu),
                   Hex(0x1234ABCDu),
                   Hex(0x1234ABCDu)},
        VolumeCase{"vfat_with_serial_0",
                   "fat-zero.img",
                   "mount -o loop,ro \"$I\" \"$F\"",
                   {"fs:vfat"},
                   "00000000",
                   "00000000",
                   "00000000"},
        VolumeCase{"fusefat_on_a_loop_device",
                   "fat32.img",
                   "L=$(losetup -f --show -r \"$I\") && fusefat -o ro,allow_other,fsname=$L $L \"$F\" >/dev/null; "
                   "S=$?; losetup -d $L; exit $S",
                   {"fs:fuse", "tool:fusefat"},
                   Hex(0x1234ABCDu),
                   NoIdentity,
                   Hex(0x1234ABCDu)},
        VolumeCase{"fusefat_on_an_image",
                   "fat32.img",
                   "fusefat -o ro,allow_other \"$I\" \"$F\" >/dev/null",
                   {"fs:fuse", "tool:fusefat"},
                   NoIdentity,
                   NoIdentity,
                   NoIdentity},
        VolumeCase{"exfat_fuse_on_a_loop_device",
                   "exfat.img",
                   "mount -t exfat-fuse -o loop,ro,allow_other \"$I\" \"$F\"",
                   {"fs:fuseblk", "tool:mount.exfat-fuse"},
                   Hex(0x1234ABCDu),
                   NoIdentity,
                   Hex(0x1234ABCDu)},
        VolumeCase{"ntfs3g_on_a_loop_device",
                   "ntfs.img",
                   "mount -t ntfs-3g -o loop,ro,allow_other \"$I\" \"$F\"",
                   {"fs:fuseblk", "tool:ntfs-3g"},
                   Hex(0x89ABCDEFu),
                   NoIdentity,
                   Hex(0x89ABCDEFu)},
        VolumeCase{"ntfs3g_on_an_image",
                   "ntfs.img",
                   "ntfs-3g -o ro,allow_other \"$I\" \"$F\"",
                   {"fs:fuse", "tool:ntfs-3g"},
                   NoIdentity,
                   NoIdentity,
                   NoIdentity}),
    [](const ::testing::TestParamInfo<VolumeCase>& param) { return std::string(param.param.name); });

// "/" reaches a FUSE filesystem that stops answering: a loop device whose backing file sits on it, or an overlay
// whose top layer it is (opening the overlay's top folder opens that layer's). The press gives up after a second
// with the error, and once the filesystem answers again the next press gives its answer.
TEST_F(RootVolumeMounts, AStalledDeviceTimesOutAndTheNextPressReadsIt)
{
    for (const char* tool : {"bindfs", "ntfs-3g", "blockdev"})
        if (RunCommand(std::string("command -v ") + tool + " >/dev/null") != 0)
            GTEST_SKIP() << tool << " is not installed";
    const auto backing = Folder(scratch_ / "backing");
    const auto passthrough = Folder(scratch_ / "passthrough");
    const auto below = Folder(scratch_ / "below");
    const auto folder = Folder(scratch_ / "root");
    std::filesystem::copy_file(Image("ntfs.img"), backing + "/ntfs.img");
    const struct {
        const char* what;
        std::string mount;
        std::string then;
    } cases[] = {
        {"ntfs-3g on a loop device over it", "mount -t ntfs-3g -o loop,ro,allow_other '" + passthrough + "/ntfs.img'",
         Hex(NtfsSerial)},
        {"an overlay with it on top", "mount -t overlay overlay -o 'lowerdir=" + passthrough + ":" + below + "'",
         NoIdentity.substr(std::string("error: ").size())},
    };
    for (const auto& c : cases) {
        const auto answer = Answer([&] {
            const pid_t daemon = ::fork();
            if (daemon == 0) {
                ::execlp("bindfs", "bindfs", "-f", backing.c_str(), passthrough.c_str(), nullptr);
                ::_exit(127);
            }
            // Whatever happens, the daemon runs again, unmounts and ends with the child.
            struct Daemon {
                pid_t pid;
                std::string mountPoint;
                ~Daemon()
                {
                    ::kill(pid, SIGCONT);
                    RunCommand("umount -l '" + mountPoint + "' 2>/dev/null");
                    ::kill(pid, SIGTERM);
                    ::waitpid(pid, nullptr, 0);
                }
            } const running{daemon, passthrough};
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (RunCommand("findmnt --mountpoint '" + passthrough + "' >/dev/null") != 0) {
                if (std::chrono::steady_clock::now() > deadline)
                    throw SkipInChild{"bindfs did not mount"};
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            MountOrSkip(c.mount + " '" + folder + "'");
            const FuseUnmount unmount{folder};
            // Nothing of the device stays cached: the probe has to read through the stopped daemon.
            if (const auto device = LoopDeviceOf(folder); device.starts_with("/dev/"))
                RunCommand("blockdev --flushbufs '" + device + "'");
            ::kill(daemon, SIGSTOP);

            nomer::LimitedLookup slowSources;
            const auto press = [&] {
                try {
                    return LookUp(folder, slowSources);
                } catch (const std::exception& error) {
                    return std::string(error.what());
                }
            };
            const auto start = std::chrono::steady_clock::now();
            std::string answers = press();
            const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
            answers += waited.count() < 5 ? " | within 5 s" : " | after " + std::to_string(waited.count()) + " s";
            ::kill(daemon, SIGCONT);
            return answers + " | then " + press();
        });
        SKIP_WHERE_REFUSED();
        EXPECT_EQ(answer, "Cannot read the serial number of drive C:\\. Timed out: the volume did not answer in time | "
                          "within 5 s | then " +
                              c.then)
            << c.what;
    }
}

} // namespace
