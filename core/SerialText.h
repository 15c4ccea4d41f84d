#pragma once

// The number as the window shows it, apart from where it is read: the picture needs only its text.

#include <cstdint>
#include <string>

namespace nomer {

// Eight characters, 0-9 and A-F: the high 16 bits of a volume serial number, then the low 16 bits.
using SerialText = std::string;

SerialText FormatVolumeSerial(std::uint32_t serial);

} // namespace nomer
