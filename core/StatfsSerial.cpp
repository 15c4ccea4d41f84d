#include "core/StatfsSerial.h"

#include "core/FileDescriptor.h"
#include "core/SerialNumber.h"

#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/statfs.h>

#include <cerrno>
#include <system_error>

namespace nomer {

namespace {

constexpr long Ntfs3Magic = 0x7366746e;

} // namespace

std::uint32_t SerialFromStatfs(const std::string& path)
{
    struct statfs info {};
    if (::statfs(path.c_str(), &info) != 0)
        throw CannotReadSerialNumber(std::generic_category().message(errno));
    if (info.f_type == MSDOS_SUPER_MAGIC) {
        // The FAT driver knows the exact serial; the filesystem ID is only derived from the device.
        FileDescriptor directory(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        std::uint32_t serial = 0;
        if (directory.IsOpen() && ::ioctl(directory.Get(), FAT_IOCTL_GET_VOLUME_ID, &serial) == 0)
            return serial;
    }
    const auto low = static_cast<std::uint32_t>(info.f_fsid.__val[0]);
    const auto high = static_cast<std::uint32_t>(info.f_fsid.__val[1]);
    if (info.f_type == Ntfs3Magic)
        return low; // ntfs3 puts the serial's low half here
    return low ^ high;
}

} // namespace nomer
