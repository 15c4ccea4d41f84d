// TakeIdentity: the owner, group, mode, extended attributes, chattr flags and project ID carried to the new file.
#include "core/linux/FileIdentity.h"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace nomer {

namespace {

// The chattr flags that are the owner's choices rather than how the filesystem stores the file. Append-only
// and immutable files are never opened for writing, so never replaced.
constexpr int CarriedFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL | FS_NOATIME_FL |
                             FS_NOCOMP_FL | FS_JOURNAL_DATA_FL | FS_NOTAIL_FL | FS_NOCOW_FL | FS_DAX_FL;

std::optional<int> InodeFlags(int file)
{
    int flags = 0;
    if (::ioctl(file, FS_IOC_GETFLAGS, &flags) != 0)
        return std::nullopt;
    return flags;
}

std::optional<fsxattr> ExtendedFlags(int file)
{
    fsxattr attributes{};
    if (::ioctl(file, FS_IOC_FSGETXATTR, &attributes) != 0)
        return std::nullopt;
    return attributes;
}

// Sets the original's chattr flags and project ID on the new file, while it is still empty (some, like
// no-copy-on-write, take effect only then). A filesystem that keeps neither has nothing to carry.
bool CarryFlags(int original, int file)
{
    if (const auto wanted = InodeFlags(original)) {
        const auto present = InodeFlags(file);
        if (!present)
            return false;
        if ((*present & CarriedFlags) != (*wanted & CarriedFlags)) {
            int flags = (*present & ~CarriedFlags) | (*wanted & CarriedFlags);
            if (::ioctl(file, FS_IOC_SETFLAGS, &flags) != 0)
                return false;
            const auto now = InodeFlags(file);
            if (!now || (*now & CarriedFlags) != (*wanted & CarriedFlags))
                return false;
        }
    }
    if (const auto wanted = ExtendedFlags(original)) {
        auto present = ExtendedFlags(file);
        if (!present)
            return false;
        if (present->fsx_projid != wanted->fsx_projid) {
            present->fsx_projid = wanted->fsx_projid;
            if (::ioctl(file, FS_IOC_FSSETXATTR, &*present) != 0)
                return false;
            const auto now = ExtendedFlags(file);
            if (!now || now->fsx_projid != wanted->fsx_projid)
                return false;
        }
    }
    return true;
}

// The names of the file's extended attributes (ACLs among them), or nothing where they can't be read.
std::optional<std::vector<std::string>> AttributeNames(int file)
{
    std::string list;
    for (;;) {
        const ssize_t size = ::flistxattr(file, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? std::optional<std::vector<std::string>>(std::vector<std::string>{})
                                    : std::nullopt;
        list.assign(static_cast<std::size_t>(size), '\0');
        const ssize_t length = ::flistxattr(file, list.data(), list.size());
        if (length >= 0) {
            list.resize(static_cast<std::size_t>(length));
            break;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
    std::vector<std::string> names;
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = list.find('\0', start);
        names.push_back(list.substr(start, end - start));
        start = end == std::string::npos ? list.size() : end + 1;
    }
    return names;
}

std::optional<std::string> AttributeValue(int file, const std::string& name)
{
    for (;;) {
        const ssize_t size = ::fgetxattr(file, name.c_str(), nullptr, 0);
        if (size < 0)
            return std::nullopt;
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t length = ::fgetxattr(file, name.c_str(), value.data(), value.size());
        if (length >= 0) {
            value.resize(static_cast<std::size_t>(length));
            return value;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
}

// Makes the new file carry exactly the extended attributes of the original: copies each (an ACL travels as
// system.posix_acl_access) and removes any the new file got that the original lacks (a folder's default ACL).
bool CopyAttributes(int original, int file)
{
    const auto names = AttributeNames(original);
    const auto present = AttributeNames(file);
    if (!names || !present)
        return false;
    for (const std::string& name : *names) {
        const auto value = AttributeValue(original, name);
        if (!value)
            return false;
        if (AttributeValue(file, name) != value &&
            ::fsetxattr(file, name.c_str(), value->data(), value->size(), 0) != 0)
            return false;
    }
    for (const std::string& name : *present)
        if (std::find(names->begin(), names->end(), name) == names->end() && ::fremovexattr(file, name.c_str()) != 0)
            return false;
    return true;
}

} // namespace

bool TakeIdentity(int file, int original, const struct stat& identity)
{
    // The flags first, while the new file is still this user's own and empty.
    if (!CarryFlags(original, file))
        return false;
    struct stat status = {};
    if (::fstat(file, &status) != 0)
        return false;
    if ((status.st_uid != identity.st_uid || status.st_gid != identity.st_gid) &&
        ::fchown(file, identity.st_uid, identity.st_gid) != 0)
        return false;
    if (::fchmod(file, identity.st_mode & 07777) != 0 || !CopyAttributes(original, file))
        return false;
    if (::fstat(file, &status) != 0)
        return false;
    return status.st_uid == identity.st_uid && status.st_gid == identity.st_gid &&
           (status.st_mode & 07777) == (identity.st_mode & 07777);
}

} // namespace nomer
