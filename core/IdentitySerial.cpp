#include "core/IdentitySerial.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace nomer {

namespace {

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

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

} // namespace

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

} // namespace nomer
