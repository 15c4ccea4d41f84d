// Saving over real filesystems made by the real mkfs tools and mounted from images: an ext4 image (append-only
// folders, ACLs, extended attributes, chattr flags, hard links), a vfat and an ntfs-3g image (no unnamed
// temporary files). Each case checks the bytes on disk, what the file is afterwards (owner, group, mode, links,
// attributes, flags, and whether it is the same file or a new one) and that the folder holds nothing else.
// Some run with the kernel's link and file protections on, under strace (a system call held up or refused),
// with a forged /proc, or get a signal mid-save, which waits for the save to end.
#include "core/DeferredSignals.h"
#include "core/Error.h"
#include "core/FileSaving.h"
#include "core/linux/FileDescriptor.h"

#include "tests/core/IsolatedChild.h"
#include "tests/core/TestFiles.h"
#include "tests/core/Tracer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>

namespace {

using namespace nomer::test;

namespace fs = std::filesystem;

constexpr uid_t User = 4242;      // the one who saves in the "other user" cases
constexpr uid_t OtherUser = 4243; // someone else
constexpr gid_t SharedGroup = 4300;

// vfat and ntfs-3g (through FUSE) have no unnamed temporary files; a kernel may lack vfat. ntfs-3g with its
// permissions option keeps owners and modes as ext4 does.
enum class Filesystem { Ext4, Vfat, Ntfs, NtfsWithPermissions };

std::string Replace(std::string text, const std::string& placeholder, const std::string& value)
{
    if (const std::size_t at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), value);
    return text;
}

// A filesystem image mounted on a scratch folder for as long as the object lives.
class MountedImage {
public:
    explicit MountedImage(Filesystem type)
    {
        ::chmod(scratch_.Path().c_str(), 0755); // other users must reach the mount
        const fs::path image = scratch_ / "image";
        mountPoint_ = scratch_ / "mount";
        fs::create_directory(mountPoint_);
        const std::string make = type == Filesystem::Ext4   ? "mkfs.ext4 -q -F IMAGE"
                                 : type == Filesystem::Vfat ? "mkfs.vfat IMAGE"
                                                            : "mkntfs -F -Q -q IMAGE";
        const std::string mount = type == Filesystem::Ext4   ? "mount -o loop IMAGE MOUNT"
                                  : type == Filesystem::Vfat ? "mount -o loop,utf8 IMAGE MOUNT"
                                  : type == Filesystem::Ntfs ? "mount -t ntfs-3g IMAGE MOUNT"
                                                             : "mount -t ntfs-3g -o permissions IMAGE MOUNT";
        const std::string output = CommandOutput(
            "IMAGE='" + image.string() + "' MOUNT='" + mountPoint_.string() + "'; truncate -s 32M \"$IMAGE\" && " +
            Replace(Replace(make, "IMAGE", "\"$IMAGE\""), "MOUNT", "\"$MOUNT\"") + " >/dev/null 2>&1 && " +
            Replace(Replace(mount, "IMAGE", "\"$IMAGE\""), "MOUNT", "\"$MOUNT\"") + " 2>&1 && echo mounted");
        mounted_ = output.ends_with("mounted\n");
        if (!mounted_)
            refusal_ = output.empty() ? "no output" : output;
    }
    ~MountedImage()
    {
        if (mounted_ && RunCommand("umount '" + mountPoint_.string() + "'") != 0)
            RunCommand("umount -l '" + mountPoint_.string() + "'");
    }
    MountedImage(const MountedImage&) = delete;
    MountedImage& operator=(const MountedImage&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Refusal() const { return refusal_; }
    const fs::path& Path() const { return mountPoint_; }

private:
    ScratchFolder scratch_;
    fs::path mountPoint_;
    bool mounted_ = false;
    std::string refusal_;
};

// What a case has built: the path to save to, the file it names, the folder to look into afterwards.
struct Fixture {
    std::string path;
    fs::path file;                               // the file the path leads to; empty where there is none
    fs::path folder;                             // holds the file; nothing may appear in it but the file
    std::vector<fs::path> otherNames;            // hard links that must show what the file holds
    std::shared_ptr<nomer::FileDescriptor> held; // kept open while the case runs
    std::vector<fs::path> decoys;                // files that must keep their old bytes and their one link
    fs::path swappedIn = {};                     // put at the file's name while the save waits; it keeps the name
    fs::path swappedAt = {};                     // where swappedIn goes instead of the file's name
};

// Who saves, and under which limits.
struct Saver {
    uid_t user = 0; // 0: whoever runs the test, as they are
    gid_t group = 0;
    rlim_t fileSizeLimit = RLIM_INFINITY;
    bool ignoresFileSizeSignal = true;   // as the program does from its start
    std::string injection = {};          // strace's "-e inject=" for the saving thread; empty: not traced
    std::vector<long> terminatedIn = {}; // a signal comes while the saving thread waits in one of these calls
    int signal = SIGTERM;                // which: any that ends the program by default
    bool swapsInstead = false;           // instead, the fixture's swappedIn takes the file's name meanwhile
    bool swapsTemporaryName = false;     // swappedIn takes the new file's temporary name instead
    bool forgedProc = false;             // /proc/self/fd/* lead to the first decoy, in a mount namespace of its own
    bool ownQueues = false; // the fixture's file would be a message queue, in mount and IPC namespaces of its own
    bool intruded = false;  // instead, another user opens the temporary file while the save waits
};

// What the save did to the file: created it, replaced it by a new file, wrote into the same file, or nothing.
enum class Way { Created, Replaced, InPlace, Untouched };

// Something the filesystem or the machine must allow for a case to run.
enum class Need { AppendOnlyFolders, Acls, UserAttributes, Strace, DataJournallingFlag };

// A kernel setting (fs.protected_symlinks, ...) as a case needs it.
using Setting = std::pair<std::string, std::string>;

struct SaveCase {
    std::string name;
    Filesystem filesystem;
    std::vector<Need> needs;
    std::function<Fixture(const fs::path& folder)> prepare;
    Saver saver;
    Way way;
    std::string error; // "{path}" stands for the path saved to; empty when the save succeeds
    std::vector<Setting> settings;
};

// A kernel setting under /proc/sys, changed for one case and put back afterwards.
class KernelSetting {
public:
    KernelSetting(const std::string& name, const std::string& value) : path_("/proc/sys/" + name)
    {
        for (char& letter : path_)
            letter = letter == '.' ? '/' : letter;
        std::ifstream(path_) >> old_;
        std::ofstream(path_) << value;
        std::string now;
        std::ifstream(path_) >> now;
        set_ = !old_.empty() && now == value;
    }
    ~KernelSetting()
    {
        if (!old_.empty())
            std::ofstream(path_) << old_;
    }
    KernelSetting(const KernelSetting&) = delete;
    KernelSetting& operator=(const KernelSetting&) = delete;
    bool Set() const { return set_; }

private:
    std::string path_;
    std::string old_;
    bool set_ = false;
};

// Gives path (a link itself with AT_SYMLINK_NOFOLLOW) to owner and group. A case whose file or folder belongs to
// someone else than it should would test another case: it fails instead.
void ChangeOwner(const fs::path& path, uid_t owner, gid_t group, int flags = 0)
{
    if (::fchownat(AT_FDCWD, path.c_str(), owner, group, flags) != 0)
        throw std::system_error(errno, std::generic_category(),
                                "cannot give " + path.string() + " to " + std::to_string(owner) + ":" +
                                    std::to_string(group));
}

void Write(const fs::path& path, uid_t owner, gid_t group, mode_t mode)
{
    WriteTextFile(path, OldContent);
    ChangeOwner(path, owner, group);
    ::chmod(path.c_str(), mode);
}

Fixture InFolder(const fs::path& folder, const std::string& name)
{
    return {(folder / name).string(), folder / name, folder, {}, nullptr, {}};
}

Fixture ExistingFile(const fs::path& folder, const std::string& name, uid_t owner, gid_t group, mode_t mode)
{
    Write(folder / name, owner, group, mode);
    return InFolder(folder, name);
}

// The state of one file as the checks compare it.
struct FileState {
    bool exists = false;
    struct stat status = {};
    std::vector<std::uint8_t> bytes;
    std::map<std::string, std::string> attributes;
    int flags = 0; // chattr's, where the filesystem has them
};

std::map<std::string, std::string> Attributes(const fs::path& path)
{
    std::map<std::string, std::string> attributes;
    std::string list(65536, '\0');
    const ssize_t length = ::llistxattr(path.c_str(), list.data(), list.size());
    for (std::size_t start = 0; length > 0 && start < static_cast<std::size_t>(length);) {
        const std::string name = list.c_str() + start;
        std::string value(65536, '\0');
        const ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
        value.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
        attributes[name] = value;
        start += name.size() + 1;
    }
    return attributes;
}

FileState StateOf(const fs::path& path)
{
    FileState state;
    if (path.empty() || ::lstat(path.c_str(), &state.status) != 0)
        return state;
    state.exists = true;
    state.bytes = ReadBytes(path);
    state.attributes = Attributes(path);
    if (const nomer::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)); file.IsOpen())
        ::ioctl(file.Get(), FS_IOC_GETFLAGS, &state.flags);
    return state;
}

// /proc replaced, for this mount namespace only, by a folder whose /proc/self/fd/N all lead to the decoy.
void ForgeProc(const fs::path& decoy)
{
    if (::mount("forged", "/proc", "tmpfs", 0, nullptr) != 0)
        throw SkipInChild{std::string("this machine refuses a mount over /proc: ") + std::strerror(errno)};
    fs::create_directories("/proc/self/fd");
    for (int descriptor = 0; descriptor < 1024; ++descriptor)
        fs::create_symlink(decoy, "/proc/self/fd/" + std::to_string(descriptor));
}

// The message queues of an IPC namespace of its own, mounted on the folder for this mount namespace only.
void MountQueues(const fs::path& folder)
{
    if (::unshare(CLONE_NEWIPC) != 0 || ::mount("queues", folder.c_str(), "mqueue", 0, nullptr) != 0)
        throw SkipInChild{std::string("this machine refuses a message queue folder of its own: ") +
                          std::strerror(errno)};
}

// Which of the save's temporary files in the folder the user can open for reading, each told as "; user UID
// opened NAME"; empty where none.
std::string OpenTemporaryFilesAs(uid_t user, const fs::path& folder)
{
    const std::string answer = RunInChild([&] {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 || ::setresuid(user, user, user) != 0)
            return std::string("; the intruder could not take its identity");
        std::string opened = "opened:"; // a child's answer is never empty
        for (const std::string& name : Names(folder))
            if (name.starts_with(".nomer-") &&
                nomer::FileDescriptor(::open((folder / name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)).IsOpen())
                opened += "; user " + std::to_string(user) + " opened " + name;
        return opened;
    });
    return answer.starts_with("opened:") ? answer.substr(7) : "; the intruder: " + answer;
}

// Saves in a child process with the saver's identity and limits, traced, signalled, with a forged /proc or
// message queues of its own as the saver says; returns the error text, "saved", or how the child was killed.
// Whatever the save left among the message queues is told after it.
// The save's temporary file in the folder; the folder itself where there is none.
fs::path TemporaryFileIn(const fs::path& folder)
{
    for (const std::string& name : Names(folder))
        if (name.starts_with(".nomer-"))
            return folder / name;
    return folder;
}

// Whether the signal came to the process and waits, held back.
bool SignalWaits(pid_t process, int signal)
{
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("ShdPnd:"))
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
    return false;
}

std::string SaveAs(const Saver& saver, const Fixture& fixture)
{
    const bool traced = !saver.injection.empty();
    std::string intrusion; // what another user could open meanwhile
    int go[2] = {-1, -1};  // the tracer's word that it holds the child
    if (traced && ::pipe2(go, O_CLOEXEC) != 0)
        return "error: no pipe";
    const auto body = [&] {
        if (saver.forgedProc)
            ForgeProc(fixture.decoys.at(0));
        if (saver.ownQueues)
            MountQueues(fixture.file.parent_path());
        if (saver.user != 0 &&
            (::setgroups(1, &saver.group) != 0 || ::setresgid(saver.group, saver.group, saver.group) != 0 ||
             ::setresuid(saver.user, saver.user, saver.user) != 0))
            return std::string("the child could not take the saver's identity");
        if (saver.ignoresFileSizeSignal)
            std::signal(SIGXFSZ, SIG_IGN);
        // The signal's default action, as a program started from a terminal has it; no core file of the test's.
        if (!saver.terminatedIn.empty()) {
            std::signal(saver.signal, SIG_DFL);
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
        }
        const rlimit limit{saver.fileSizeLimit, saver.fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Held back as the program holds them from its start, before any second thread; taken after the save.
        nomer::DeferredSignals endingSignals;
        if (traced) {
            ::close(go[1]);
            // An idle second thread, as the program has: a signal for the process reaches it through that
            // thread while the saving one is held in a traced system call.
            std::thread([] {
                for (;;)
                    ::pause();
            }).detach();
            char word = 0;
            if (::read(go[0], &word, 1) != 1 || word != 'g')
                return std::string("the tracer did not start");
        }
        std::string answer = "saved";
        try {
            nomer::SaveFile(fixture.path, Picture);
        } catch (const nomer::Error& error) {
            answer = error.what();
        }
        endingSignals.TakeWaiting();
        if (saver.ownQueues)
            for (const std::string& queue : Names(fixture.file.parent_path()))
                answer += "; left the message queue " + queue;
        return answer;
    };
    std::optional<Tracer> tracer; // until the child has ended, for a call it fails rather than holds
    const auto meanwhile = [&](pid_t child) {
        if (!traced)
            return;
        ::close(go[0]);
        // Without -f strace holds only the saving thread, the child's first.
        tracer.emplace(child, saver.injection);
        // A word either way: the processes between this one and the child (a mount namespace's keeper) hold the
        // pipe's writing end too, so its closing alone is never seen.
        (void)!::write(go[1], tracer->Attached() ? "g" : "n", 1);
        ::close(go[1]);
        if (saver.terminatedIn.empty() || !tracer->Attached())
            return;
        if (WaitsIn(child, saver.terminatedIn)) {
            if (saver.swapsInstead)
                fs::rename(fixture.swappedIn, saver.swapsTemporaryName    ? TemporaryFileIn(fixture.folder)
                                              : fixture.swappedAt.empty() ? fixture.file
                                                                          : fixture.swappedAt);
            else if (saver.intruded)
                intrusion = OpenTemporaryFilesAs(OtherUser, fixture.folder);
            else {
                // The held call goes on once the signal waits for the save to end.
                ::kill(child, saver.signal);
                WaitFor([&] { return SignalWaits(child, saver.signal); });
            }
        }
        tracer->Stop();
    };
    constexpr int TimeLimit = 180; // longer than any delay strace is told to make
    const std::string answer = saver.forgedProc || saver.ownQueues
                                   ? RunInPrivateMountNamespace(body, TimeLimit, meanwhile)
                                   : RunInChild(body, TimeLimit, meanwhile);
    if (tracer && !tracer->Attached())
        return "skip: strace cannot trace the saving process here: " + tracer->Refusal();
    return answer + intrusion;
}

// Why the filesystem at folder can't run a case that needs this; empty when it can.
std::string Refusal(Need need, const fs::path& folder)
{
    const fs::path probe = folder / "probe";
    fs::create_directory(probe);
    std::string refusal;
    switch (need) {
    case Need::AppendOnlyFolders:
        if (RunCommand("chattr +a '" + probe.string() + "' 2>/dev/null") != 0)
            refusal = "chattr +a is refused here";
        RunCommand("chattr -a '" + probe.string() + "' 2>/dev/null");
        break;
    case Need::Acls:
        if (RunCommand("setfacl -m u:4242:r '" + probe.string() + "' 2>/dev/null") != 0)
            refusal = "setfacl is missing or ACLs are refused here";
        break;
    case Need::UserAttributes:
        if (::setxattr(probe.c_str(), "user.probe", "1", 1, 0) != 0)
            refusal = std::string("user.* attributes are refused here: ") + std::strerror(errno);
        break;
    case Need::DataJournallingFlag: {
        // Set by root only with CAP_SYS_RESOURCE, which some containers withhold.
        const fs::path file = probe / "file";
        WriteTextFile(file, "probe");
        if (RunCommand("chattr +j '" + file.string() + "' 2>/dev/null") != 0)
            refusal = "chattr +j is refused here";
        fs::remove(file);
        break;
    }
    case Need::Strace:
        if (RunCommand("command -v strace >/dev/null") != 0)
            refusal = "strace is missing";
        break;
    }
    fs::remove(probe);
    return refusal;
}

// The mode a plain new file gets from this process in that folder (the umask, or the mount's options).
mode_t ModeOfAPlainNewFile(const fs::path& folder)
{
    const fs::path probe = folder / "plain";
    nomer::FileDescriptor file(::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666));
    struct stat status = {};
    ::fstat(file.Get(), &status);
    fs::remove(probe);
    return status.st_mode & 07777;
}

// A path of exactly PATH_MAX - 1 bytes ending in the name, through folders made for it.
Fixture LongestPath(const fs::path& folder, const std::string& name)
{
    std::string path = folder.string();
    const std::size_t wanted = PATH_MAX - 1;
    while (wanted - path.size() - 1 - name.size() - 1 > 255)
        path += "/" + std::string(200, 'd');
    path += "/" + std::string(wanted - path.size() - 1 - name.size() - 1, 'e');
    fs::create_directories(path);
    path += "/" + name;
    return {path, path, fs::path(path).parent_path(), {}, nullptr, {}};
}

// A folder anyone may write to, with the sticky bit, as /tmp is.
fs::path StickyFolder(const fs::path& folder)
{
    const fs::path sticky = folder / "shared";
    fs::create_directory(sticky);
    ::chmod(sticky.c_str(), 01777);
    return sticky;
}

// A link that the owner has put in a sticky folder, leading to the victim.
Fixture PlantedLink(const fs::path& folder, uid_t owner, const fs::path& victim)
{
    const fs::path link = StickyFolder(folder) / "NOMER_C.JPG";
    fs::create_symlink(victim, link);
    ChangeOwner(link, owner, owner, AT_SYMLINK_NOFOLLOW);
    return {link.string(), victim, link.parent_path(), {}, nullptr, {}};
}

// A user's own file in a home folder of theirs, as ~/.profile.
fs::path UsersOwnFile(const fs::path& folder)
{
    const fs::path home = folder / "home";
    fs::create_directory(home);
    ChangeOwner(home, User, User);
    Write(home / ".profile", User, User, 0644);
    return home / ".profile";
}

Fixture WithDecoy(Fixture fixture, const fs::path& folder)
{
    Write(folder / "decoy.jpg", 0, 0, 0644);
    fixture.decoys.push_back(folder / "decoy.jpg");
    return fixture;
}

Fixture WithFlags(Fixture fixture, const std::string& flags)
{
    if (RunCommand("chattr " + flags + " '" + fixture.path + "'") != 0)
        throw std::runtime_error("chattr " + flags + " failed");
    return fixture;
}

// Takes every free block of the filesystem at folder, in a file of its own there.
void FillDisk(const fs::path& folder)
{
    const std::string filler = (folder / "filler").string();
    RunCommand("dd if=/dev/zero of='" + filler + "' bs=64k 2>/dev/null; dd if=/dev/zero of='" + filler +
               "' bs=512 oflag=append conv=notrunc 2>/dev/null; sync");
}

const std::string LongName = [] {
    std::string name;
    for (int letter = 0; letter < 127; ++letter)
        name += "ж"; // two bytes each
    return name + "x";
}();

std::vector<SaveCase> Cases()
{
    const Saver root;
    const Saver user{.user = User, .group = User};
    const Saver groupMember{.user = User, .group = SharedGroup};
    const Saver limited{.fileSizeLimit = 1024};
    const Saver killable{.fileSizeLimit = 1024, .ignoresFileSizeSignal = false};
    const std::string tooLarge = "Cannot write file \"{path}\". File too large";
    const std::string killed = std::string("killed: ") + ::strsignal(SIGXFSZ);
    const std::string terminated = std::string("killed: ") + ::strsignal(SIGTERM);
    const std::string refused = "Cannot create file \"{path}\". Permission denied";
    // Held up at a system call's entry for longer than any case waits, so that the signal comes while it waits.
    const std::string renameHeld = StraceList(RenameCalls()) + ":delay_enter=90000000";
    const std::vector<long> renames = Numbers(RenameCalls());
    const Saver terminatedInRename{.injection = renameHeld, .terminatedIn = renames};
    const Saver quitInRename{.injection = renameHeld, .terminatedIn = renames, .signal = SIGQUIT};
    const Saver alarmedInRename{.injection = renameHeld, .terminatedIn = renames, .signal = SIGALRM};
    const Saver swappedInRename{.injection = renameHeld, .terminatedIn = renames, .swapsInstead = true};
    const Saver swappedInLookup{.injection = FstatfsCall().name + ":delay_enter=90000000",
                                .terminatedIn = {FstatfsCall().number},
                                .swapsInstead = true};
    const Saver terminatedInFlush{.injection = "fsync:delay_enter=90000000", .terminatedIn = {SYS_fsync}};
    const Saver forgedProc{.forgedProc = true};
    const Saver withQueues{.ownQueues = true};
    // The kernel refuses to link by the descriptor itself, as before Linux 6.10 for unprivileged processes.
    const Saver forgedProcOnly{.injection = "linkat:error=ENOENT:when=1", .terminatedIn = {}, .forgedProc = true};
    const std::string forgedFailure = "Cannot write file \"{path}\". No such file or directory";

    std::vector<SaveCase> cases;
    for (const Filesystem filesystem : {Filesystem::Ext4, Filesystem::Vfat, Filesystem::Ntfs}) {
        const std::string on = filesystem == Filesystem::Ext4   ? "OnExt4"
                               : filesystem == Filesystem::Vfat ? "OnVfat"
                                                                : "OnNtfs3g";
        const auto add = [&](std::string name, std::vector<Need> needs, std::function<Fixture(const fs::path&)> prepare,
                             Saver saver, Way way, std::string error = {}, std::vector<Setting> settings = {}) {
            cases.push_back({on + name, filesystem, std::move(needs), std::move(prepare), saver, way, std::move(error),
                             std::move(settings)});
        };
        const auto newFile = [](const fs::path& folder) { return InFolder(folder, "NOMER_C.JPG"); };
        const auto ownFile = [](const fs::path& folder) { return ExistingFile(folder, "NOMER_C.JPG", 0, 0, 0640); };

        // The common case, atomic as ever.
        add("ANewFile", {}, newFile, root, Way::Created);
        add("AFileOfOnesOwn", {}, ownFile, root, Way::Replaced);
        // A file-size limit: an error, nothing left, the old file untouched.
        add("ANewFileOverTheSizeLimit", {}, newFile, limited, Way::Untouched, tooLarge);
        add("AFileOverTheSizeLimit", {}, ownFile, limited, Way::Untouched, tooLarge);
        // Names of up to 255 bytes, which a temporary name made from the target's could not serve.
        add(
            "ANewFileWithA255ByteName", {}, [](const fs::path& folder) { return InFolder(folder, LongName); }, root,
            Way::Created);
        add(
            "AFileWithA255ByteName", {},
            [](const fs::path& folder) { return ExistingFile(folder, LongName, 0, 0, 0644); }, root, Way::Replaced);
        // A logout's SIGTERM while the new file is flushed or renamed waits for the save: the program ends by it
        // once the file is whole, with no temporary name (named temporary files, or the moment before the rename).
        add("ANewFileTerminatedDuringTheFlush", {Need::Strace}, newFile, terminatedInFlush, Way::Created, terminated);
        add("AFileTerminatedDuringTheFlush", {Need::Strace}, ownFile, terminatedInFlush, Way::Replaced, terminated);
        add("AFileTerminatedDuringTheRename", {Need::Strace}, ownFile, terminatedInRename, Way::Replaced, terminated);
        // So does a terminal's quit key, or any other signal whose default ends the program.
        add("AFileQuitDuringTheRename", {Need::Strace}, ownFile, quitInRename, Way::Replaced,
            std::string("killed: ") + ::strsignal(SIGQUIT));
        add("AFileAlarmedDuringTheRename", {Need::Strace}, ownFile, alarmedInRename, Way::Replaced,
            std::string("killed: ") + ::strsignal(SIGALRM));
        // A device node, a pipe or a link another process puts at the name while the rename waits is never
        // replaced: it keeps the name, and the save fails.
        if (filesystem == Filesystem::Ext4) {
            const std::map<std::string, std::function<void(const fs::path&)>> swaps = {
                {"ADeviceNode", [](const fs::path& made) { ::mknod(made.c_str(), S_IFCHR | 0666, ::makedev(1, 3)); }},
                {"APipe", [](const fs::path& made) { ::mkfifo(made.c_str(), 0666); }},
                {"ALink", [](const fs::path& made) { fs::create_symlink("decoy.jpg", made); }}};
            for (const auto& [what, make] : swaps)
                add(
                    what + "SwappedInDuringTheRename", {Need::Strace},
                    [=](const fs::path& folder) {
                        Fixture fixture = WithDecoy(ownFile(folder), folder);
                        fixture.swappedIn = folder.parent_path() / "swapped";
                        make(fixture.swappedIn);
                        return fixture;
                    },
                    swappedInRename, Way::Untouched, "Cannot create file \"{path}\". Invalid argument");
            // A link to one of the kernel's files put at the name while the file found there is looked at: the
            // file opened for writing is looked at again, and nothing is written into the kernel's.
            add(
                "AKernelFileLinkSwappedInDuringTheLookup", {Need::Strace},
                [=](const fs::path& folder) {
                    Fixture fixture = ownFile(folder);
                    fixture.swappedIn = folder.parent_path() / "swapped";
                    fs::create_symlink("/proc/self/comm", fixture.swappedIn);
                    return fixture;
                },
                swappedInLookup, Way::Untouched, "Cannot create file \"{path}\". Invalid argument");
            // A link to a file that does not exist yet, where the kernel would make one of its own: a message
            // queue, made by the open alone. Nothing is made.
            add(
                "ALinkToANewMessageQueue", {},
                [](const fs::path& folder) {
                    fs::create_directory(folder / "queues");
                    fs::create_symlink("queues/NOMER_C.JPG", folder / "link.jpg");
                    Fixture fixture = InFolder(folder, "link.jpg");
                    fixture.file = folder / "queues" / "NOMER_C.JPG";
                    return fixture;
                },
                withQueues, Way::Untouched, "Cannot create file \"{path}\". Invalid argument");
        }
        // Written in place on a full disk (a second link keeps it there): refused before any old byte changes, also
        // where the filesystem reserves no space ahead (ntfs-3g).
        if (filesystem != Filesystem::Vfat)
            add(
                "AFileWithASecondLinkOnAFullDisk", {},
                [=](const fs::path& folder) {
                    // An earlier picture, stored in clusters of its own (ntfs keeps a few bytes in the file record).
                    Fixture fixture = ownFile(folder);
                    WriteBytes(fixture.file, std::vector<std::uint8_t>(60000, 0x5A));
                    fs::create_hard_link(fixture.file, folder / "second name.jpg");
                    FillDisk(folder.parent_path());
                    return fixture;
                },
                root, Way::Untouched, "Cannot write file \"{path}\". No space left on device");
        if (filesystem != Filesystem::Ext4)
            continue;

        // Killed in the middle of the save (by the limit's own signal): an unnamed file vanishes with the process.
        add("ANewFileKilledMidSave", {}, newFile, killable, Way::Untouched, killed);
        add("AFileKilledMidSave", {}, ownFile, killable, Way::Untouched, killed);
        // The old file's name can't be removed once the new file has taken its place (a failing disk): the old
        // file goes back, and the save fails rather than leave its bytes under a temporary name.
        add("AFileWhoseOldNameCannotBeRemoved", {Need::Strace}, ownFile,
            Saver{.injection = "unlinkat:error=EIO:when=1"}, Way::Untouched,
            "Cannot write file \"{path}\". Input/output error");
        // An append-only folder takes new names but removes none: no temporary name may be made there.
        const auto appendOnly = [](Fixture fixture) {
            RunCommand("chattr +a '" + fixture.folder.string() + "'");
            return fixture;
        };
        add(
            "ANewFileInAnAppendOnlyFolder", {Need::AppendOnlyFolders},
            [=](const fs::path& folder) { return appendOnly(newFile(folder)); }, root, Way::Created);
        add(
            "AFileInAnAppendOnlyFolder", {Need::AppendOnlyFolders},
            [=](const fs::path& folder) { return appendOnly(ownFile(folder)); }, root, Way::InPlace);
        // Owners, groups, ACLs and attributes stay.
        add(
            "AUsersFileSavedByRoot", {},
            [](const fs::path& folder) { return ExistingFile(folder, "NOMER_C.JPG", User, User, 0640); }, root,
            Way::Replaced);
        add(
            "AGroupMembersFileInASharedFolder", {},
            [](const fs::path& folder) {
                ChangeOwner(folder, 0, SharedGroup);
                ::chmod(folder.c_str(), 02775);
                return ExistingFile(folder, "NOMER_C.JPG", OtherUser, SharedGroup, 0664);
            },
            groupMember, Way::InPlace);
        add(
            "AFileWithAnAclAndAnAttribute", {Need::Acls, Need::UserAttributes},
            [](const fs::path& folder) {
                Fixture fixture = ExistingFile(folder, "NOMER_C.JPG", User, User, 0640);
                RunCommand("setfacl -m u:" + std::to_string(OtherUser) + ":r '" + fixture.path + "'");
                ::setxattr(fixture.path.c_str(), "user.note", "kept", 4, 0);
                return fixture;
            },
            root, Way::Replaced);
        add(
            "AUsersOwnFileWithAnAcl", {Need::Acls},
            [](const fs::path& folder) {
                ChangeOwner(folder, User, User);
                Fixture fixture = ExistingFile(folder, "NOMER_C.JPG", User, User, 0600);
                RunCommand("setfacl -m u:" + std::to_string(OtherUser) + ":rw '" + fixture.path + "'");
                return fixture;
            },
            user, Way::Replaced);
        add(
            "AFileWithoutTheFoldersDefaultAcl", {Need::Acls},
            [](const fs::path& folder) {
                Fixture fixture = ExistingFile(folder, "NOMER_C.JPG", 0, 0, 0644);
                // Made after the file: a new file would get it, the saved one must not.
                RunCommand("setfacl -d -m u:" + std::to_string(OtherUser) + ":rw '" + folder.string() + "'");
                return fixture;
            },
            root, Way::Replaced);
        // Hard links are not split.
        add(
            "AFileWithASecondLink", {},
            [=](const fs::path& folder) {
                Fixture fixture = ownFile(folder);
                fs::create_hard_link(fixture.file, folder / "second name.jpg");
                fixture.otherNames.push_back(folder / "second name.jpg");
                return fixture;
            },
            root, Way::InPlace);
        add(
            "ANewFileAtTheLongestPath", {}, [](const fs::path& folder) { return LongestPath(folder, "NOMER_C.JPG"); },
            root, Way::Created);
        // A writable file in a folder the user can't write to, and another user's file in a sticky folder.
        add(
            "AWritableFileInAFolderWithoutWriteAccess", {},
            [](const fs::path& folder) {
                Fixture fixture = ExistingFile(folder, "NOMER_C.JPG", User, User, 0644);
                ::chmod(folder.c_str(), 0555);
                return fixture;
            },
            user, Way::InPlace);
        add("AnotherUsersWritableFileInAStickyFolder", {},
            [](const fs::path& folder) {
                ::chmod(folder.c_str(), 01777);
                return ExistingFile(folder, "NOMER_C.JPG", OtherUser, OtherUser, 0666);
            },
            user, Way::InPlace, {}, {{"fs.protected_regular", "0"}});
        // The same planted by another user, where the kernel protects such files as a shell's ">" finds them.
        const auto plantedFile = [](const fs::path& folder) {
            return ExistingFile(StickyFolder(folder), "NOMER_C.JPG", OtherUser, OtherUser, 0666);
        };
        add("AFilePlantedInAStickyFolderSavedByRoot", {}, plantedFile, root, Way::Untouched, refused,
            {{"fs.protected_regular", "2"}});
        add("AFilePlantedInAStickyFolderSavedByAUser", {}, plantedFile, user, Way::Untouched, refused,
            {{"fs.protected_regular", "2"}});
        // A link planted by another user in a sticky folder leads nowhere, as the kernel rules: not to root's
        // own file, nor to the user's. The user's own link there still leads to the user's file.
        add("ALinkPlantedInAStickyFolderSavedByRoot", {},
            [](const fs::path& folder) {
                Write(folder / "victim", 0, 0, 0600);
                return PlantedLink(folder, OtherUser, folder / "victim");
            },
            root, Way::Untouched, refused, {{"fs.protected_symlinks", "1"}});
        add("ALinkPlantedInAStickyFolderSavedByAUser", {},
            [](const fs::path& folder) { return PlantedLink(folder, OtherUser, UsersOwnFile(folder)); }, user,
            Way::Untouched, refused, {{"fs.protected_symlinks", "1"}});
        add("AUsersOwnLinkInAStickyFolder", {},
            [](const fs::path& folder) {
                Fixture fixture = PlantedLink(folder, User, UsersOwnFile(folder));
                fixture.folder = fixture.file.parent_path();
                return fixture;
            },
            user, Way::Replaced, {}, {{"fs.protected_symlinks", "1"}});
        // chattr flags stay; one that only a privileged process may set keeps the file where it is.
        add(
            "AFileWithChattrFlags", {}, [=](const fs::path& folder) { return WithFlags(ownFile(folder), "+A +d +S"); },
            root, Way::Replaced);
        add(
            "AUsersFileWithADataJournallingFlag", {Need::DataJournallingFlag},
            [](const fs::path& folder) {
                ChangeOwner(folder, User, User);
                return WithFlags(ExistingFile(folder, "NOMER_C.JPG", User, User, 0644), "+j +d");
            },
            user, Way::InPlace);
        // A /proc whose descriptor links lead to a decoy: the decoy is never written nor linked.
        add(
            "ANewFileWithAForgedProc", {}, [=](const fs::path& folder) { return WithDecoy(newFile(folder), folder); },
            forgedProc, Way::Created);
        add(
            "ANewFileWithAForgedProcOnly", {Need::Strace},
            [=](const fs::path& folder) { return WithDecoy(newFile(folder), folder); }, forgedProcOnly, Way::Untouched,
            forgedFailure);
        add(
            "AFileWithAForgedProcOnly", {Need::Strace},
            [=](const fs::path& folder) { return WithDecoy(ownFile(folder), folder); }, forgedProcOnly, Way::Untouched,
            forgedFailure);
        add(
            "AFileThroughALinkWithAForgedProc", {},
            [](const fs::path& folder) {
                Fixture fixture = ExistingFile(folder / "pictures", "NOMER_C.JPG", 0, 0, 0644);
                fs::create_symlink("pictures/NOMER_C.JPG", folder / "link.jpg");
                fixture.path = (folder / "link.jpg").string();
                fixture.folder = folder;
                return WithDecoy(fixture, folder);
            },
            forgedProc, Way::InPlace);
        // Links resolved as the kernel resolves them.
        add(
            "AProcLinkToADeletedFile", {},
            [](const fs::path& folder) {
                Fixture fixture = ExistingFile(folder, "deleted.jpg", 0, 0, 0644);
                fixture.held = std::make_shared<nomer::FileDescriptor>(::open(fixture.path.c_str(), O_RDWR));
                fs::remove(fixture.file);
                fixture.path = "/proc/self/fd/" + std::to_string(fixture.held->Get());
                fixture.file.clear();
                return fixture;
            },
            root, Way::Untouched, "Cannot create file \"{path}\". No such file or directory");
        add(
            "AProcLinkToAFileAtALongPath", {},
            [](const fs::path& folder) {
                // Longer than the 64 bytes such links report as their size.
                const fs::path inner = folder / std::string(100, 'f');
                fs::create_directory(inner);
                Fixture fixture = ExistingFile(inner, "NOMER_C.JPG", 0, 0, 0644);
                fixture.held = std::make_shared<nomer::FileDescriptor>(::open(fixture.path.c_str(), O_RDONLY));
                fixture.path = "/proc/self/fd/" + std::to_string(fixture.held->Get());
                return fixture;
            },
            root, Way::Replaced);
        add(
            "ASymbolicLinkLoop", {},
            [](const fs::path& folder) {
                fs::create_symlink("b.jpg", folder / "a.jpg");
                fs::create_symlink("c.jpg", folder / "b.jpg");
                fs::create_symlink("a.jpg", folder / "c.jpg");
                Fixture fixture = InFolder(folder, "a.jpg");
                fixture.file.clear();
                return fixture;
            },
            root, Way::Untouched, "Cannot create file \"{path}\". Too many levels of symbolic links");
    }
    // Where the new file needs a temporary name, another user who can search the folder must not open it before it
    // has the permissions of the file it replaces: the descriptor would still reach the saved file.
    const Saver intrudedAtTheMode{.user = User,
                                  .group = User,
                                  .injection = "fchmod:delay_enter=90000000",
                                  .terminatedIn = {SYS_fchmod},
                                  .intruded = true};
    cases.push_back({"OnNtfs3gWithPermissionsAPrivateFileWhileItsTemporaryFileIsMade",
                     Filesystem::NtfsWithPermissions,
                     {Need::Strace},
                     [](const fs::path& folder) {
                         ChangeOwner(folder, User, User);
                         ::chmod(folder.c_str(), 0755);
                         return ExistingFile(folder, "NOMER_C.JPG", User, User, 0600);
                     },
                     intrudedAtTheMode,
                     Way::Replaced,
                     {},
                     {}});
    return cases;
}

void PrintTo(const SaveCase& saveCase, std::ostream* stream)
{
    *stream << saveCase.name;
}

class SaveFileCase : public testing::TestWithParam<SaveCase> {};

TEST_P(SaveFileCase, KeepsTheFileWhole)
{
    const SaveCase& saveCase = GetParam();
    if (saveCase.saver.user != 0 && ::geteuid() != 0)
        GTEST_SKIP() << "saving as another user needs root";
    const MountedImage image(saveCase.filesystem);
    if (!image.Mounted())
        GTEST_SKIP() << "the filesystem image can't be mounted here: " << image.Refusal();
    for (const Need need : saveCase.needs)
        if (const std::string refusal = Refusal(need, image.Path()); !refusal.empty())
            GTEST_SKIP() << refusal;
    std::vector<std::unique_ptr<KernelSetting>> settings;
    for (const auto& [name, value] : saveCase.settings) {
        settings.push_back(std::make_unique<KernelSetting>(name, value));
        if (!settings.back()->Set())
            GTEST_SKIP() << "this machine refuses the setting " << name << " = " << value;
    }
    const mode_t plainMode = ModeOfAPlainNewFile(image.Path());
    const fs::path caseFolder = image.Path() / "case";
    fs::create_directory(caseFolder);

    const Fixture fixture = saveCase.prepare(caseFolder);
    const FileState before = StateOf(fixture.file);
    const std::set<std::string> namesBefore = Names(fixture.folder);
    struct stat swapped = {};
    if (!fixture.swappedIn.empty()) {
        ASSERT_EQ(::lstat(fixture.swappedIn.c_str(), &swapped), 0);
    }

    const std::string answer = SaveAs(saveCase.saver, fixture);
    if (answer.starts_with("skip: "))
        GTEST_SKIP() << answer;
    EXPECT_EQ(answer, saveCase.error.empty() ? "saved" : Replace(saveCase.error, "{path}", fixture.path));
    for (const fs::path& decoy : fixture.decoys) {
        EXPECT_EQ(ReadBytes(decoy), std::vector<std::uint8_t>(OldContent.begin(), OldContent.end())) << decoy;
        EXPECT_EQ(StateOf(decoy).status.st_nlink, 1u) << decoy;
    }

    if (!fixture.swappedIn.empty()) {
        struct stat now = {};
        ASSERT_EQ(::lstat(fixture.file.c_str(), &now), 0);
        EXPECT_TRUE(now.st_dev == swapped.st_dev && now.st_ino == swapped.st_ino) << "what was swapped in stays";
        EXPECT_EQ(Names(fixture.folder), namesBefore) << "the folder holds nothing else";
        return;
    }
    const FileState after = StateOf(fixture.file);
    std::set<std::string> expectedNames = namesBefore;
    if (saveCase.way == Way::Created)
        expectedNames.insert(fixture.file.filename().string());
    EXPECT_EQ(Names(fixture.folder), expectedNames) << "the folder holds nothing else";
    if (saveCase.way == Way::Untouched) {
        EXPECT_EQ(after.exists, before.exists);
        EXPECT_EQ(after.bytes, before.bytes);
        EXPECT_EQ(after.status.st_ino, before.status.st_ino);
        return;
    }
    ASSERT_TRUE(after.exists);
    EXPECT_EQ(after.bytes, Picture);
    for (const fs::path& name : fixture.otherNames)
        EXPECT_EQ(ReadBytes(name), Picture) << name;
    if (saveCase.way == Way::Created) {
        // The saver's, who is whoever runs the test where the saver keeps its identity.
        const bool ownIdentity = saveCase.saver.user == 0;
        EXPECT_EQ(after.status.st_uid, ownIdentity ? ::geteuid() : saveCase.saver.user);
        EXPECT_EQ(after.status.st_gid, ownIdentity ? ::getegid() : saveCase.saver.group);
        EXPECT_EQ(after.status.st_mode & 07777, plainMode);
        EXPECT_EQ(after.status.st_nlink, 1u);
        return;
    }
    // The file is what it was: same owner, group, mode, links and attributes.
    EXPECT_EQ(after.status.st_uid, before.status.st_uid);
    EXPECT_EQ(after.status.st_gid, before.status.st_gid);
    EXPECT_EQ(after.status.st_mode & 07777, before.status.st_mode & 07777);
    EXPECT_EQ(after.status.st_nlink, before.status.st_nlink);
    EXPECT_EQ(after.attributes, before.attributes);
    EXPECT_EQ(after.flags, before.flags);
    if (saveCase.way == Way::Replaced)
        EXPECT_NE(after.status.st_ino, before.status.st_ino) << "replaced by a new file";
    else
        EXPECT_EQ(after.status.st_ino, before.status.st_ino) << "written into the same file";
}

// Someone who may change the folder puts a link at a name the save uses while strace holds the save: each is
// refused with "Cannot create file", and the link never gets the file's name or makes anything.
struct InterferedCase {
    std::string name;
    std::function<Fixture(const fs::path& folder)> prepare; // the link to put: the fixture's swappedIn
    Saver saver;
};

TEST(SaveFileInterfered, ALinkPutAtANameMeanwhileTakesNothing)
{
    const std::vector<InterferedCase> cases = {
        // At the new file's temporary name while it waits to take the old file's place: the old file stays.
        {"AtTheTemporaryName",
         [](const fs::path& folder) {
             Fixture fixture = WithDecoy(ExistingFile(folder, "NOMER_C.JPG", 0, 0, 0640), folder);
             fixture.swappedIn = folder.parent_path() / "swapped";
             fs::create_symlink("decoy.jpg", fixture.swappedIn);
             return fixture;
         },
         {.injection = StraceList(RenameCalls()) + ":delay_enter=90000000",
          .terminatedIn = Numbers(RenameCalls()),
          .swapsInstead = true,
          .swapsTemporaryName = true}},
        // A link to a new name among the message queues, at a free name while the new file is written: looked at
        // as a link found there at the start would be, it makes no queue.
        {"ToANewMessageQueueAtAFreeName",
         [](const fs::path& folder) {
             fs::create_directory(folder / "queues");
             Fixture fixture = InFolder(folder, "NOMER_C.JPG");
             fixture.swappedAt = fixture.file;
             fixture.file = folder / "queues" / "NOMER_C.JPG"; // where the queue would be made
             fixture.swappedIn = folder.parent_path() / "swapped";
             fs::create_symlink("queues/NOMER_C.JPG", fixture.swappedIn);
             return fixture;
         },
         {.injection = "fsync:delay_enter=90000000",
          .terminatedIn = {SYS_fsync},
          .swapsInstead = true,
          .ownQueues = true}}};
    for (const InterferedCase& interfered : cases) {
        SCOPED_TRACE(interfered.name);
        const MountedImage image(Filesystem::Ext4);
        if (!image.Mounted())
            GTEST_SKIP() << "the filesystem image can't be mounted here: " << image.Refusal();
        if (const std::string refusal = Refusal(Need::Strace, image.Path()); !refusal.empty())
            GTEST_SKIP() << refusal;
        const fs::path folder = image.Path() / "case";
        fs::create_directory(folder);
        const Fixture fixture = interfered.prepare(folder);
        const FileState before = StateOf(fixture.file);

        const std::string answer = SaveAs(interfered.saver, fixture);
        if (answer.starts_with("skip: "))
            GTEST_SKIP() << answer;
        EXPECT_EQ(answer, "Cannot create file \"" + fixture.path + "\". Invalid argument");
        const fs::path named = fixture.swappedAt.empty() ? fixture.file : fixture.swappedAt;
        EXPECT_EQ(fs::is_symlink(named), !fixture.swappedAt.empty()) << "the name holds what it held";
        const FileState after = StateOf(fixture.file);
        EXPECT_EQ(after.exists, before.exists);
        EXPECT_EQ(after.status.st_ino, before.status.st_ino);
        EXPECT_EQ(after.bytes, before.bytes);
        for (const fs::path& decoy : fixture.decoys)
            EXPECT_EQ(ReadBytes(decoy), std::vector<std::uint8_t>(OldContent.begin(), OldContent.end())) << decoy;
    }
}

// Two programs saving to one new name at once: both succeed, and the file always holds one picture whole.
TEST(SaveFileConcurrently, TwoSavesToOneNewNameBothSucceed)
{
    const MountedImage image(Filesystem::Ext4);
    if (!image.Mounted())
        GTEST_SKIP() << "the filesystem image can't be mounted here: " << image.Refusal();
    const fs::path target = image.Path() / "NOMER_C.JPG";
    const std::vector<std::uint8_t> other(Picture.size(), 0x5A);
    for (int round = 0; round < 300; ++round) {
        fs::remove(target);
        int start[2];
        ASSERT_EQ(::pipe2(start, O_CLOEXEC), 0);
        pid_t savers[2];
        for (int saver = 0; saver < 2; ++saver) {
            savers[saver] = ::fork();
            if (savers[saver] == 0) {
                char word = 0;
                ::close(start[1]);
                (void)!::read(start[0], &word, 1); // both start when the pipe closes
                try {
                    nomer::SaveFile(target.string(), saver == 0 ? Picture : other);
                } catch (const nomer::Error& error) {
                    std::fprintf(stderr, "%s\n", error.what());
                    ::_exit(1);
                }
                ::_exit(0);
            }
        }
        ::close(start[0]);
        ::close(start[1]);
        for (const pid_t saver : savers) {
            int status = -1;
            while (saver > 0 && ::waitpid(saver, &status, 0) < 0 && errno == EINTR) {
            }
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        const std::vector<std::uint8_t> bytes = ReadBytes(target);
        ASSERT_TRUE(bytes == Picture || bytes == other) << "round " << round;
        ASSERT_EQ(Names(image.Path()), (std::set<std::string>{"NOMER_C.JPG", "lost+found"})) << "round " << round;
    }
}

// Three programs saving over one existing file again and again: each save may find the file just replaced by the
// another's, and every one succeeds.
TEST(SaveFileConcurrently, ThreeProgramsSavingOverOneFileAllSucceed)
{
    const MountedImage image(Filesystem::Ext4);
    if (!image.Mounted())
        GTEST_SKIP() << "the filesystem image can't be mounted here: " << image.Refusal();
    const fs::path target = image.Path() / "NOMER_C.JPG";
    WriteTextFile(target, OldContent);
    const std::vector<std::uint8_t> other(Picture.size(), 0x5A);
    pid_t savers[3];
    for (int saver = 0; saver < 3; ++saver) {
        savers[saver] = ::fork();
        if (savers[saver] == 0) {
            for (int round = 0; round < 500; ++round) {
                try {
                    nomer::SaveFile(target.string(), saver == 1 ? other : Picture);
                } catch (const nomer::Error& error) {
                    std::fprintf(stderr, "round %d: %s\n", round, error.what());
                    ::_exit(1);
                }
            }
            ::_exit(0);
        }
    }
    for (const pid_t saver : savers) {
        int status = -1;
        while (saver > 0 && ::waitpid(saver, &status, 0) < 0 && errno == EINTR) {
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::vector<std::uint8_t> bytes = ReadBytes(target);
    EXPECT_TRUE(bytes == Picture || bytes == other);
    EXPECT_EQ(Names(image.Path()), (std::set<std::string>{"NOMER_C.JPG", "lost+found"}));
}

// The cases that change a kernel setting, or those that don't.
std::vector<SaveCase> CasesThatChangeSettings(bool change)
{
    std::vector<SaveCase> cases = Cases();
    std::erase_if(cases, [&](const SaveCase& saveCase) { return saveCase.settings.empty() == change; });
    return cases;
}

std::string CaseName(const testing::TestParamInfo<SaveCase>& param)
{
    return param.param.name;
}

// Those that change a kernel setting are named KernelSettings/...: CTest runs them one at a time (a lock in
// tests/CMakeLists.txt).
INSTANTIATE_TEST_SUITE_P(Cases, SaveFileCase, testing::ValuesIn(CasesThatChangeSettings(false)), CaseName);
INSTANTIATE_TEST_SUITE_P(KernelSettings, SaveFileCase, testing::ValuesIn(CasesThatChangeSettings(true)), CaseName);

} // namespace
