#pragma once

#include "core/Error.h"

#include <cstdint>
#include <string>

namespace nomer {

// Eight characters, 0-9 and A-F: the high 16 bits of a volume serial number, then the low 16 bits.
using SerialText = std::string;

SerialText FormatVolumeSerial(std::uint32_t serial);

// The serial number of the system volume ("drive C:"), read afresh on every call.
// Throws Error when no number can be read at all: a number that was never read is never shown.
std::uint32_t DriveCSerialNumber();

SerialText DriveCSerialText();

// The error when no number can be read, with the system's text for the reason; the same on every platform.
Error CannotReadSerialNumber(const std::string& reason);

} // namespace nomer
