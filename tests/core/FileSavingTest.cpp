/*
 * Saves pictures into scratch folders and checks three things afterwards: the bytes on disk, the
 * permissions, and the set of names in the folder, which would betray a leftover temporary file.
 * Failures are compared as text, since SaveError turns the exception into its message. Cases that
 * need another user, a file size limit or a changed hostname run through RunInChild, so the forked
 * process takes those settings with it when it ends. The parent then inspects the files, because
 * parent and child share the file system.
 */
#include "core/FileSaving.h"
#include "core/Error.h"

#include "tests/core/IsolatedChild.h"
#include "tests/core/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sched.h>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace nomer::test;

namespace fs = std::filesystem;

// A save that wrongly succeeds gives "saved", which matches no expected message, so the comparison
// fails and shows it. Exceptions other than nomer::Error pass through.
std::string SaveError(const std::string& path)
{
    try {
        nomer::SaveFile(path, Picture);
    } catch (const nomer::Error& error) {
        return error.what();
    }
    return "saved";
}

// Runs the save in a child process, for limits and identities that must not touch the test itself.
std::string SaveErrorInChild(const std::string& path, const std::function<void()>& prepare)
{
    // If prepare ends the process, nothing is answered and RunInChild returns "crash", so a failed
    // preparation cannot look like the expected error.
    return RunInChild([&] {
        prepare();
        return SaveError(path);
    });
}

mode_t ModeOf(const fs::path& path)
{
    // Zeroed first, so a failed stat yields mode 0 and not stray memory.
    struct stat status = {};
    ::stat(path.c_str(), &status);
    // Drops the file type bits: a regular file's 0100644 becomes 0644.
    return status.st_mode & 07777;
}

TEST(SaveFile, WritesANewFileWithTheUsualPermissions)
{
    ScratchFolder folder;
    const fs::path target = folder / "NOMER_C.JPG";
    nomer::SaveFile(target.string(), Picture);
    EXPECT_EQ(ReadBytes(target), Picture);
    // umask can be read only by setting it, so it is put back at once. With a mask of 022 the
    // expected mode is 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(ModeOf(target), 0666 & ~mask);
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"NOMER_C.JPG"}) << "no temporary file is left";
}

TEST(SaveFile, ReplacesAnExistingFileKeepingItsPermissions)
{
    ScratchFolder folder;
    const fs::path target = folder / "NOMER_C.JPG";
    WriteTextFile(target, OldContent);
    ::chmod(target.c_str(), 0640);
    nomer::SaveFile(target.string(), Picture);
    EXPECT_EQ(ReadBytes(target), Picture);
    EXPECT_EQ(ModeOf(target), 0640u);
    nomer::SaveFile(target.string(), std::vector<std::uint8_t>(10, 1)); // shorter: nothing of the old remains
    EXPECT_EQ(ReadBytes(target), std::vector<std::uint8_t>(10, 1));
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"NOMER_C.JPG"});
}

TEST(SaveFile, WritesThroughASymbolicLinkToTheFileItNames)
{
    ScratchFolder folder;
    fs::create_directory(folder / "pictures");
    WriteTextFile(folder / "pictures" / "real.jpg", OldContent);
    // A relative target is resolved from the link's own folder, not from the working directory.
    fs::create_symlink("pictures/real.jpg", folder / "link.jpg");
    fs::create_symlink(folder / "nowhere.jpg", folder / "dangling.jpg");

    nomer::SaveFile((folder / "link.jpg").string(), Picture);
    EXPECT_TRUE(fs::is_symlink(folder / "link.jpg"));
    EXPECT_EQ(ReadBytes(folder / "pictures" / "real.jpg"), Picture);

    nomer::SaveFile((folder / "dangling.jpg").string(), Picture); // creates the file the link names
    EXPECT_TRUE(fs::is_symlink(folder / "dangling.jpg"));
    EXPECT_EQ(ReadBytes(folder / "nowhere.jpg"), Picture);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"dangling.jpg", "link.jpg", "nowhere.jpg", "pictures"}));
    EXPECT_EQ(Names(folder / "pictures"), std::set<std::string>{"real.jpg"});
}

TEST(SaveFile, EachFailureIsReportedAndLeavesEverythingAsItWas)
{
    ScratchFolder folder;
    WriteTextFile(folder / "existing.jpg", OldContent);
    WriteTextFile(folder / "file.txt", "a regular file");
    fs::create_directory(folder / "folder.jpg");
    const auto path = [&](const std::string& name) { return (folder / name).string(); };
    const auto quoted = [&](const std::string& name) {
        std::string text(1, '"');
        return text.append(path(name)).append("\". ");
    };

    EXPECT_EQ(SaveError(path("missing/NOMER_C.JPG")),
              "Cannot create file " + quoted("missing/NOMER_C.JPG") + "No such file or directory");
    EXPECT_EQ(SaveError(path("file.txt/NOMER_C.JPG")),
              "Cannot create file " + quoted("file.txt/NOMER_C.JPG") + "Not a directory");
    EXPECT_EQ(SaveError(path("folder.jpg")), "Cannot create file " + quoted("folder.jpg") + "Is a directory");
    // A device is not a regular file; writing there would appear to succeed while the picture was
    // lost.
    EXPECT_EQ(SaveError("/dev/null"), "Cannot create file \"/dev/null\". Invalid argument");

    // A full disk: the file size limit stops the write part way, as a full disk would.
    EXPECT_EQ(SaveErrorInChild(path("existing.jpg"),
                               [] {
                                   // By default this signal kills the process. Ignored, it lets
                                   // the write fail with EFBIG, whose text is "File too large".
                                   std::signal(SIGXFSZ, SIG_IGN);
                                   // In bytes, so the picture must be longer than 10000 for the
                                   // write to fail. The answer travels through a pipe, which this
                                   // limit does not affect.
                                   const rlimit limit{10000, 10000};
                                   ::setrlimit(RLIMIT_FSIZE, &limit);
                               }),
              "Cannot write file " + quoted("existing.jpg") + "File too large");

    // A read-only file is not replaced. Root may write anywhere, so the save runs as nobody.
    WriteTextFile(folder / "read-only.jpg", OldContent);
    ::chmod((folder / "read-only.jpg").c_str(), 0444);
    ::chmod(folder.Path().c_str(), 0777);
    EXPECT_EQ(SaveErrorInChild(path("read-only.jpg"),
                               [] {
                                   // The group goes first, because after setuid the process no
                                   // longer has the right to change it.
                                   if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                                       ::_exit(1);
                               }),
              "Cannot create file " + quoted("read-only.jpg") + "Permission denied");

    EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"existing.jpg", "file.txt", "folder.jpg", "read-only.jpg"}))
        << "no temporary file is left";
    // Still the old content after the write that was cut short, so the partial data never took
    // this file's place.
    EXPECT_EQ(ReadBytes(folder / "existing.jpg"), std::vector<std::uint8_t>(OldContent.begin(), OldContent.end()));
    EXPECT_EQ(ReadBytes(folder / "read-only.jpg"), std::vector<std::uint8_t>(OldContent.begin(), OldContent.end()));
}

// The kernel's own files (procfs counts them as regular files) are no place for a picture: a save there would
// change the system before it failed. Root's save into the hostname, directly or through a link, in a UTS
// namespace of its own: refused, and the hostname stays.
TEST(SaveFile, TheKernelsOwnFilesAreRefusedWithNothingWritten)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a hostname of its own needs root";
    ScratchFolder folder;
    const auto link = (folder / "link.jpg").string();
    fs::create_symlink("/proc/sys/kernel/hostname", link);
    const std::string hostname = "nomer-test";
    const auto answer = RunInChild([&] {
        // The order matters: sethostname runs only once unshare has succeeded, so the machine's
        // own hostname is never changed.
        if (::unshare(CLONE_NEWUTS) != 0 || ::sethostname(hostname.data(), hostname.size()) != 0)
            return std::string("skip: no UTS namespace here");
        std::string answers;
        // An existing kernel file, the same file through a link, and a name that does not exist
        // there yet.
        for (const std::string& path :
             {std::string("/proc/sys/kernel/hostname"), link, std::string("/proc/sys/NOMER_C.JPG")})
            answers += SaveError(path) + "\n";
        // The last byte stays zero, since a truncated name may come back without a terminator.
        char now[256] = {};
        ::gethostname(now, sizeof now - 1);
        return answers + "hostname " + now;
    });
    // The skip has to be declared here, as the child can pass back nothing but text.
    if (answer.starts_with("skip: "))
        GTEST_SKIP() << answer;
    EXPECT_EQ(answer, "Cannot create file \"/proc/sys/kernel/hostname\". Invalid argument\n"
                      "Cannot create file \"" +
                          link +
                          "\". Invalid argument\n"
                          "Cannot create file \"/proc/sys/NOMER_C.JPG\". Invalid argument\n"
                          "hostname " +
                          hostname);
}

} // namespace
