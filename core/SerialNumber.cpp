/*
 * Reads through a temporary reader and puts failure reasons behind one fixed sentence.
 */
#include "core/SerialNumber.h"

namespace nomer {

SerialText DriveCSerialText()
{
    return DriveCSerialReader()();
}

Error CannotReadSerialNumber(const std::string& reason)
{
    return Error("Cannot read the serial number of drive C:\\. " + reason);
}

} // namespace nomer
