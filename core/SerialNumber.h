#pragma once

// Where the first button gets drive C:'s number. The reader is declared once here; each system defines it in
// its own folder (core/linux/SerialNumber.cpp, core/windows/SerialNumber.cpp).

#include "core/Error.h"
#include "core/SerialText.h"

#include <functional>
#include <memory>
#include <string>

namespace nomer {

// Reads the serial number of the system volume ("drive C:") afresh on every call, as the window's first button
// does. Throws Error when no number can be read at all: a number that was never read is never shown. What the
// system keeps between readings is shared by copies: on Linux the one lookup that may still wait on a stalled
// device, so that calls made meanwhile wait for that one rather than start more.
class DriveCSerialReader {
public:
    DriveCSerialReader();
    SerialText operator()() const;

private:
    struct Sources;
    std::shared_ptr<Sources> sources_;
};

// Where the first button gets its number: the system's reader, unless a test puts a failing source in its place.
using SerialSource = std::function<SerialText()>;

// One reading with a reader of its own; for the tests and the benchmarks, which read the number outside a window.
SerialText DriveCSerialText();

// The error when no number can be read, with the system's text for the reason; the same on every platform.
Error CannotReadSerialNumber(const std::string& reason);

} // namespace nomer
