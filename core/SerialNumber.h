#pragma once

#include "core/Error.h"
#include "core/LimitedLookup.h"

#include <cstdint>
#include <memory>
#include <string>

namespace nomer {

// Eight characters, 0-9 and A-F: the high 16 bits of a volume serial number, then the low 16 bits.
using SerialText = std::string;

SerialText FormatVolumeSerial(std::uint32_t serial);

// The serial number of the system volume ("drive C:"), read afresh on every call.
// Throws Error when no number can be read at all: a number that was never read is never shown. On Linux the
// sources that may wait on a device run through slowSources, within its limit.
std::uint32_t DriveCSerialNumber(LimitedLookup& slowSources);

// Reads drive C:'s number afresh on every call, as the window's first button does. It keeps the one lookup that
// may still wait on a stalled device, so that calls made meanwhile wait for that one rather than start more;
// copies share it.
class DriveCSerialReader {
public:
    DriveCSerialReader() : slowSources_(std::make_shared<LimitedLookup>()) {}
    SerialText operator()() const { return FormatVolumeSerial(DriveCSerialNumber(*slowSources_)); }

private:
    std::shared_ptr<LimitedLookup> slowSources_;
};

// One reading with a reader of its own.
SerialText DriveCSerialText();

// The error when no number can be read, with the system's text for the reason; the same on every platform.
Error CannotReadSerialNumber(const std::string& reason);

} // namespace nomer
