#include "core/linux/StatfsSerial.h"

#include "core/SerialNumber.h"
#include "core/linux/FilesystemType.h"

#include <sys/statfs.h>

#include <cerrno>
#include <system_error>

namespace nomer {

namespace {

constexpr std::uint32_t Ntfs3Magic = 0x7366746e;

} // namespace

std::uint32_t SerialFromStatfs(const std::string& path)
{
    struct statfs info = {};
    if (::statfs(path.c_str(), &info) != 0)
        throw CannotReadSerialNumber(std::generic_category().message(errno));
    const auto low = static_cast<std::uint32_t>(info.f_fsid.__val[0]);
    const auto high = static_cast<std::uint32_t>(info.f_fsid.__val[1]);
    if (low == 0 && high == 0)
        throw CannotReadSerialNumber("The file system tells no identity of its volume");
    if (FilesystemType(info) == Ntfs3Magic)
        return low; // ntfs3 puts the serial's low half here
    return low ^ high;
}

} // namespace nomer
