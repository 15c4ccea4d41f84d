#include "core/SerialNumber.h"

#include "core/windows/WinText.h"

#include <windows.h>

namespace nomer {

// GetVolumeInformationA answers from the volume's mounted state: nothing to limit and nothing to keep, so a
// reader holds no Sources.
struct DriveCSerialReader::Sources {};

DriveCSerialReader::DriveCSerialReader() = default;

SerialText DriveCSerialReader::operator()() const
{
    DWORD serial = 0;
    DWORD maximumComponentLength = 0;
    DWORD fileSystemFlags = 0;
    if (!GetVolumeInformationA("C:\\", nullptr, 0, &serial, &maximumComponentLength, &fileSystemFlags, nullptr, 0))
        throw CannotReadSerialNumber(SystemErrorText(GetLastError()));
    return FormatVolumeSerial(serial);
}

} // namespace nomer
