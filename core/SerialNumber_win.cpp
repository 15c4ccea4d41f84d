/*
 * Asks Windows for the serial of volume C: and throws when the call fails.
 */
#include "core/SerialNumber.h"

#include "core/WinText.h"

#include <windows.h>

namespace nomer {

std::uint32_t DriveCSerialNumber()
{
    DWORD serial = 0;
    DWORD maximumComponentLength = 0;
    DWORD fileSystemFlags = 0;
    // Null buffers of length zero skip the volume label and the file system name.
    if (!GetVolumeInformationA("C:\\", nullptr, 0, &serial, &maximumComponentLength, &fileSystemFlags, nullptr, 0))
        throw CannotReadSerialNumber(SystemErrorText(GetLastError()));
    return serial;
}

} // namespace nomer
