// Saving over real filesystems made by the real mkfs tools and mounted from images: an ext4 image (append-only
// folders, ACLs, extended attributes, hard links) and a vfat image (no unnamed temporary files). Each case
// checks the bytes on disk, what the file is afterwards (owner, group, mode, links, attributes, and whether it
// is the same file or a new one) and that the folder holds nothing else.
#include "core/Error.h"
#include "core/FileSaving.h"
#include "core/linux/FileDescriptor.h"

#include "IsolatedChild.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

namespace fs = std::filesystem;

const std::vector<std::uint8_t> Picture(100000, 0xA5);
const std::string OldContent = "the old picture";
constexpr uid_t User = 4242;      // the one who saves in the "other user" cases
constexpr uid_t OtherUser = 4243; // someone else
constexpr gid_t SharedGroup = 4300;

// vfat and ntfs-3g (through FUSE) have no unnamed temporary files; a kernel may lack vfat.
enum class Filesystem { Ext4, Vfat, Ntfs };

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
                                                             : "mount -t ntfs-3g IMAGE MOUNT";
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
};

// Who saves, and under which limits.
struct Saver {
    uid_t user = 0;
    gid_t group = 0;
    rlim_t fileSizeLimit = RLIM_INFINITY;
    bool ignoresFileSizeSignal = true; // as the program does from its start
};

// What the save did to the file: created it, replaced it by a new file, wrote into the same file, or nothing.
enum class Way { Created, Replaced, InPlace, Untouched };

// Something the filesystem or the machine must allow for a case to run.
enum class Need { AppendOnlyFolders, Acls, UserAttributes };

struct SaveCase {
    std::string name;
    Filesystem filesystem;
    std::vector<Need> needs;
    std::function<Fixture(const fs::path& folder)> prepare;
    Saver saver;
    Way way;
    std::string error; // "{path}" stands for the path saved to; empty when the save succeeds
};

void Write(const fs::path& path, uid_t owner, gid_t group, mode_t mode)
{
    WriteTextFile(path, OldContent);
    ::chown(path.c_str(), owner, group);
    ::chmod(path.c_str(), mode);
}

Fixture InFolder(const fs::path& folder, const std::string& name)
{
    return {(folder / name).string(), folder / name, folder, {}, nullptr};
}

Fixture ExistingFile(const fs::path& folder, const std::string& name, uid_t owner, gid_t group, mode_t mode)
{
    Write(folder / name, owner, group, mode);
    return InFolder(folder, name);
}

// The state of one file as the checks compare it.
struct FileState {
    bool exists = false;
    struct stat status {};
    std::vector<std::uint8_t> bytes;
    std::map<std::string, std::string> attributes;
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
    return state;
}

std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Saves in a child process with the saver's identity and limits; returns the error text, "saved", or how the
// child was killed.
std::string SaveAs(const Saver& saver, const std::string& path)
{
    return RunInChild([&] {
        if (saver.user != 0 &&
            (::setgroups(1, &saver.group) != 0 || ::setresgid(saver.group, saver.group, saver.group) != 0 ||
             ::setresuid(saver.user, saver.user, saver.user) != 0))
            return std::string("the child could not take the saver's identity");
        if (saver.ignoresFileSizeSignal)
            std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{saver.fileSizeLimit, saver.fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            nomer::SaveFile(path, Picture);
        } catch (const nomer::Error& error) {
            return std::string(error.what());
        }
        return std::string("saved");
    });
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
    }
    fs::remove(probe);
    return refusal;
}

// The mode a plain new file gets from this process in that folder (the umask, or the mount's options).
mode_t ModeOfAPlainNewFile(const fs::path& folder)
{
    const fs::path probe = folder / "plain";
    nomer::FileDescriptor file(::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666));
    struct stat status {};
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
    return {path, path, fs::path(path).parent_path(), {}, nullptr};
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
    const Saver user{User, User};
    const Saver groupMember{User, SharedGroup};
    const Saver limited{0, 0, 1024, true};
    const Saver killable{0, 0, 1024, false};
    const std::string tooLarge = "Cannot write file \"{path}\". File too large";
    const std::string killed = std::string("killed: ") + ::strsignal(SIGXFSZ);

    std::vector<SaveCase> cases;
    for (const Filesystem filesystem : {Filesystem::Ext4, Filesystem::Vfat, Filesystem::Ntfs}) {
        const std::string on = filesystem == Filesystem::Ext4   ? "OnExt4"
                               : filesystem == Filesystem::Vfat ? "OnVfat"
                                                                : "OnNtfs3g";
        const auto add = [&](std::string name, std::vector<Need> needs, std::function<Fixture(const fs::path&)> prepare,
                             Saver saver, Way way, std::string error = {}) {
            cases.push_back(
                {on + name, filesystem, std::move(needs), std::move(prepare), saver, way, std::move(error)});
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
        if (filesystem != Filesystem::Ext4)
            continue;

        // Killed in the middle of the save (by the limit's own signal): an unnamed file vanishes with the process.
        add("ANewFileKilledMidSave", {}, newFile, killable, Way::Untouched, killed);
        add("AFileKilledMidSave", {}, ownFile, killable, Way::Untouched, killed);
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
                ::chown(folder.c_str(), 0, SharedGroup);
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
                ::chown(folder.c_str(), User, User);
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
        add(
            "AnotherUsersWritableFileInAStickyFolder", {},
            [](const fs::path& folder) {
                ::chmod(folder.c_str(), 01777);
                return ExistingFile(folder, "NOMER_C.JPG", OtherUser, OtherUser, 0666);
            },
            user, Way::InPlace);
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
    const mode_t plainMode = ModeOfAPlainNewFile(image.Path());
    const fs::path caseFolder = image.Path() / "case";
    fs::create_directory(caseFolder);

    const Fixture fixture = saveCase.prepare(caseFolder);
    const FileState before = StateOf(fixture.file);
    const std::set<std::string> namesBefore = Names(fixture.folder);

    EXPECT_EQ(SaveAs(saveCase.saver, fixture.path),
              saveCase.error.empty() ? "saved" : Replace(saveCase.error, "{path}", fixture.path));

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
        EXPECT_EQ(after.status.st_uid, saveCase.saver.user);
        EXPECT_EQ(after.status.st_gid, saveCase.saver.group);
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
    if (saveCase.way == Way::Replaced)
        EXPECT_NE(after.status.st_ino, before.status.st_ino) << "replaced by a new file";
    else
        EXPECT_EQ(after.status.st_ino, before.status.st_ino) << "written into the same file";
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveFileCase, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<SaveCase>& param) { return param.param.name; });

} // namespace
