#include "core/RootVolume.h"

#include "core/Error.h"
#include "core/FileDescriptor.h"

#include <blkid/blkid.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <vector>

namespace nomer {

namespace {

constexpr long kNtfs3Magic = 0x7366746e;

// /proc and /sys files report no size, so read until the end; a limit keeps a broken file from eating memory.
std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit = 16 * 1024 * 1024)
{
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.IsOpen())
        return std::nullopt;
    std::string text;
    std::array<char, 8192> buffer;
    for (;;) {
        const ssize_t count = ::read(file.Get(), buffer.data(), buffer.size());
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (count == 0)
            return text;
        text.append(buffer.data(), static_cast<std::size_t>(count));
        if (text.size() > limit)
            return std::nullopt;
    }
}

std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t position = 0;
    while (position < line.size()) {
        const std::size_t end = std::min(line.find(' ', position), line.size());
        if (end > position)
            fields.push_back(line.substr(position, end - position));
        position = end + 1;
    }
    return fields;
}

// Calls visit for each line of text, without its line break.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit)
{
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        visit(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

bool ParseUnsigned(std::string_view text, unsigned& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The forms volume identities take when they are hexadecimal numbers: 8-4-4-4-12 (a UUID), 4-4 (FAT and exFAT),
// or plain runs of 8, 16 (NTFS) or 32 digits. Dates (ISO 9660) and decimal numbers (ZFS) have other forms.
bool IsHexIdentity(std::string_view uuid)
{
    std::vector<std::size_t> groups{0};
    for (const char c : uuid) {
        if (c == '-')
            groups.push_back(0);
        else if (IsHex(c))
            ++groups.back();
        else
            return false;
    }
    static const std::vector<std::vector<std::size_t>> shapes{{8, 4, 4, 4, 12}, {4, 4}, {8}, {16}, {32}};
    for (const auto& shape : shapes)
        if (groups == shape)
            return true;
    return false;
}

struct ProbeDeleter {
    void operator()(blkid_struct_probe* probe) const { blkid_free_probe(probe); }
};
using Probe = std::unique_ptr<blkid_struct_probe, ProbeDeleter>;

struct DirectoryDeleter {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

std::string LookupValue(blkid_probe probe, const char* name)
{
    const char* value = nullptr;
    std::size_t length = 0;
    if (blkid_probe_lookup_value(probe, name, &value, &length) != 0 || value == nullptr)
        return {};
    // libblkid counts the terminating zero in the length.
    return std::string(value, length > 0 && value[length - 1] == '\0' ? length - 1 : length);
}

std::string DeviceName(const SystemPaths& paths, dev_t number)
{
    const std::string key = std::to_string(major(number)) + ":" + std::to_string(minor(number));
    if (const auto uevent = ReadSmallFile(paths.sysDevBlock + "/" + key + "/uevent")) {
        std::string device;
        ForEachLine(*uevent, [&](std::string_view line) {
            if (device.empty() && line.starts_with("DEVNAME=") && line.size() > 8)
                device = paths.devDirectory + "/" + std::string(line.substr(8));
        });
        if (!device.empty())
            return device;
    }
    std::unique_ptr<char, decltype(&std::free)> name(blkid_devno_to_devname(number), &std::free);
    return name ? std::string(name.get()) : std::string();
}

} // namespace

std::string UnescapeMountField(std::string_view field)
{
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) && IsOctal(field[i + 2]) &&
            IsOctal(field[i + 3])) {
            const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            if (value <= 0xFF) {
                text.push_back(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        text.push_back(field[i]);
    }
    return text;
}

std::optional<MountEntry> ParseMountInfoLine(std::string_view line)
{
    // ID parent major:minor root mount-point options [optional fields...] - type source super-options
    const auto fields = SplitFields(line);
    if (fields.size() < 9)
        return std::nullopt;
    std::size_t separator = 6;
    while (separator < fields.size() && fields[separator] != "-")
        ++separator;
    if (separator + 2 >= fields.size())
        return std::nullopt;
    const std::string_view device = fields[2];
    const std::size_t colon = device.find(':');
    MountEntry entry;
    if (colon == std::string_view::npos || !ParseUnsigned(device.substr(0, colon), entry.major) ||
        !ParseUnsigned(device.substr(colon + 1), entry.minor))
        return std::nullopt;
    entry.mountPoint = UnescapeMountField(fields[4]);
    entry.fileSystemType = UnescapeMountField(fields[separator + 1]);
    entry.source = UnescapeMountField(fields[separator + 2]);
    return entry;
}

std::optional<MountEntry> FindRootMount(std::string_view mountInfo)
{
    std::optional<MountEntry> root;
    ForEachLine(mountInfo, [&](std::string_view line) {
        if (auto entry = ParseMountInfoLine(line); entry && entry->mountPoint == "/")
            root = std::move(entry);
    });
    return root;
}

ProbeResult ProbeVolumeIdentity(const std::string& device)
{
    FileDescriptor file(::open(device.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!file.IsOpen())
        return {ProbeStatus::CannotOpen, {}};
    Probe probe(blkid_new_probe());
    if (!probe || blkid_probe_set_device(probe.get(), file.Get(), 0, 0) != 0)
        return {ProbeStatus::NothingFound, {}};
    blkid_probe_enable_superblocks(probe.get(), 1);
    blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_TYPE | BLKID_SUBLKS_UUID);
    // 0: one filesystem found; 1: none; -2: more than one (ambiguous); -1: an error. Only the first names a volume.
    if (blkid_do_safeprobe(probe.get()) != 0)
        return {ProbeStatus::NothingFound, {}};
    VolumeIdentity identity{LookupValue(probe.get(), "TYPE"), LookupValue(probe.get(), "UUID")};
    if (identity.type.empty() && identity.uuid.empty())
        return {ProbeStatus::NothingFound, {}};
    return {ProbeStatus::Found, std::move(identity)};
}

std::optional<VolumeIdentity> ReadUdevIdentity(const SystemPaths& paths, dev_t device)
{
    const auto record = ReadSmallFile(paths.udevData + "/b" + std::to_string(major(device)) + ":" +
                                      std::to_string(minor(device)));
    if (!record)
        return std::nullopt;
    VolumeIdentity identity;
    ForEachLine(*record, [&](std::string_view line) {
        if (line.starts_with("E:ID_FS_TYPE="))
            identity.type = line.substr(13);
        else if (line.starts_with("E:ID_FS_UUID="))
            identity.uuid = line.substr(13);
    });
    if (identity.type.empty() && identity.uuid.empty())
        return std::nullopt;
    return identity;
}

std::optional<VolumeIdentity> FindUuidLink(const SystemPaths& paths, dev_t device)
{
    std::unique_ptr<DIR, DirectoryDeleter> directory(::opendir(paths.diskByUuid.c_str()));
    if (!directory)
        return std::nullopt;
    while (const dirent* entry = ::readdir(directory.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat target {};
        if (::stat((paths.diskByUuid + "/" + name).c_str(), &target) == 0 && S_ISBLK(target.st_mode) &&
            target.st_rdev == device)
            return VolumeIdentity{{}, name};
    }
    return std::nullopt;
}

std::optional<std::uint32_t> SerialFromIdentity(const VolumeIdentity& identity)
{
    if (identity.uuid.empty()) {
        // libblkid reports no UUID for a FAT, exFAT or NTFS volume whose serial is 0; Windows shows 00000000.
        if (identity.type == "vfat" || identity.type == "exfat" || identity.type == "ntfs")
            return 0u;
        return std::nullopt;
    }
    if (identity.type == "zfs_member" || !IsHexIdentity(identity.uuid))
        return std::nullopt;
    std::string digits;
    for (const char c : identity.uuid)
        if (c != '-')
            digits.push_back(c);
    std::uint32_t serial = 0;
    std::from_chars(digits.data() + (digits.size() - 8), digits.data() + digits.size(), serial, 16);
    return serial;
}

std::uint32_t SerialFromStatfs(const std::string& path)
{
    struct statfs info {};
    if (::statfs(path.c_str(), &info) != 0)
        throw Error("Cannot read the serial number of drive C:\\. " + std::generic_category().message(errno));
    if (info.f_type == MSDOS_SUPER_MAGIC) {
        // The FAT driver knows the exact serial; the filesystem ID is only derived from the device.
        FileDescriptor directory(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        std::uint32_t serial = 0;
        if (directory.IsOpen() && ::ioctl(directory.Get(), FAT_IOCTL_GET_VOLUME_ID, &serial) == 0)
            return serial;
    }
    const auto low = static_cast<std::uint32_t>(info.f_fsid.__val[0]);
    const auto high = static_cast<std::uint32_t>(info.f_fsid.__val[1]);
    if (info.f_type == kNtfs3Magic)
        return low; // ntfs3 puts the serial's low half here
    return low ^ high;
}

std::uint32_t RootVolumeSerial(const SystemPaths& paths)
{
    if (const auto mountInfo = ReadSmallFile(paths.mountInfo))
        if (const auto mount = FindRootMount(*mountInfo)) {
            std::string device;
            dev_t number = 0;
            if (mount->major != 0) {
                number = makedev(mount->major, mount->minor);
                device = DeviceName(paths, number);
            } else if (mount->source.starts_with('/')) {
                // btrfs and other filesystems on anonymous device numbers name their device in the source field.
                device = mount->source;
                struct stat status {};
                if (::stat(device.c_str(), &status) == 0 && S_ISBLK(status.st_mode))
                    number = status.st_rdev;
            }
            std::optional<VolumeIdentity> identity;
            ProbeStatus status = ProbeStatus::CannotOpen;
            if (!device.empty()) {
                auto probe = ProbeVolumeIdentity(device);
                status = probe.status;
                if (status == ProbeStatus::Found)
                    identity = std::move(probe.identity);
            }
            if (status == ProbeStatus::CannotOpen && number != 0) {
                identity = ReadUdevIdentity(paths, number);
                if (!identity)
                    identity = FindUuidLink(paths, number);
            }
            if (identity)
                if (const auto serial = SerialFromIdentity(*identity))
                    return *serial;
        }
    return SerialFromStatfs(paths.root);
}

} // namespace nomer
