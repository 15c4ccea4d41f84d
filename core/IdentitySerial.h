#pragma once

// Steps 3a to 3d of the README's order (What "drive C:" means on Linux): one rule turns every filesystem's
// identity into the 32-bit number.

#include <cstdint>
#include <optional>
#include <string>

namespace nomer {

// A filesystem's identity as its own superblock states it: its type (libblkid's names) and its UUID or serial.
struct VolumeIdentity {
    std::string type;
    std::string uuid;
};

// The last 8 hex digits of the identity, dashes dropped; 0 for a FAT, exFAT or NTFS volume without a serial;
// nothing when the identity is not hexadecimal.
std::optional<std::uint32_t> SerialFromIdentity(const VolumeIdentity& identity);

} // namespace nomer
