#include "core/FileSaving.h"

#include "core/Error.h"
#include "core/FileDescriptor.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace nomer {

namespace {

constexpr int kLinkLimit = 40; // as the kernel's own limit on links followed in one lookup

std::string SystemText(int error)
{
    return std::generic_category().message(error);
}

[[noreturn]] void CannotCreate(const std::string& path, int error)
{
    throw Error("Cannot create file \"" + path + "\". " + SystemText(error));
}

[[noreturn]] void CannotWrite(const std::string& path, int error)
{
    throw Error("Cannot write file \"" + path + "\". " + SystemText(error));
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a chain of symbolic links ends at; it need not exist yet.
std::string FollowLinks(std::string path)
{
    for (int links = 0; links < kLinkLimit; ++links) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        std::string target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 4096) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size())
            return path; // let the open below report what is wrong
        target.resize(static_cast<std::size_t>(length));
        path = target.starts_with('/') ? target : FolderOf(path) + "/" + target;
    }
    CannotCreate(path, ELOOP);
}

// Removes the temporary file unless the rename has made it the target.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    const std::string& Path() const { return path_; }
    void Keep() { path_.clear(); }

private:
    std::string path_;
};

std::string RandomSuffix()
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[8] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        for (auto& byte : random)
            byte = static_cast<unsigned char>(std::rand());
    std::string suffix;
    for (const unsigned char byte : random)
        suffix.push_back(kLetters[byte % (sizeof kLetters - 1)]);
    return suffix;
}

} // namespace

void SaveFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const std::string target = FollowLinks(path);
    mode_t mode = 0666; // the umask applies, as for any new file
    bool replacing = false;
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            CannotCreate(path, EISDIR);
        // Devices, pipes and sockets are no place for a picture, and renaming over one would remove it.
        if (!S_ISREG(existing.st_mode))
            CannotCreate(path, EINVAL);
        // A file that could not be opened for writing is not replaced behind its owner's back.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            CannotCreate(path, errno);
        mode = existing.st_mode & 07777;
        replacing = true;
    }

    const std::string folder = FolderOf(target);
    const std::string name = NameOf(target);
    FileDescriptor file;
    std::string temporaryPath;
    for (int attempt = 0; !file.IsOpen(); ++attempt) {
        temporaryPath = folder + "/." + name + "." + RandomSuffix() + ".tmp";
        file.Reset(::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (!file.IsOpen() && (errno != EEXIST || attempt == 100))
            CannotCreate(path, errno);
    }
    TemporaryFile temporary(temporaryPath);
    if (replacing && ::fchmod(file.Get(), mode) != 0)
        CannotCreate(path, errno);

    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(file.Get(), bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            CannotWrite(path, errno);
        }
        written += static_cast<std::size_t>(count);
    }
    if (::fsync(file.Get()) != 0)
        CannotWrite(path, errno);
    if (file.Close() != 0)
        CannotWrite(path, errno);
    if (::rename(temporary.Path().c_str(), target.c_str()) != 0)
        CannotWrite(path, errno);
    temporary.Keep();
    // The rename itself reaches the disk with the folder; a folder that can't be synced still holds the file.
    if (FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); directory.IsOpen())
        ::fsync(directory.Get());
}

} // namespace nomer
