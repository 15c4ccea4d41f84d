#pragma once

// The third step: one rule turns every filesystem's identity into the 32-bit number.

#include "core/VolumeIdentity.h"

#include <cstdint>
#include <optional>

namespace nomer {

// The last 8 hex digits of the identity, dashes dropped; 0 for a FAT, exFAT or NTFS volume without a serial;
// nothing when the identity is not hexadecimal.
std::optional<std::uint32_t> SerialFromIdentity(const VolumeIdentity& identity);

} // namespace nomer
