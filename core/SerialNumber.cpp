#include "core/SerialNumber.h"

#include "core/Error.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "core/RootVolume.h"
#endif

namespace nomer {

namespace {

// Four upper-case hexadecimal digits with leading zeros, built lowest digit first by division.
void AppendHalf(SerialText& text, std::uint32_t half)
{
    char digits[4] = {'0', '0', '0', '0'};
    for (int position = 3; half != 0 && position >= 0; --position) {
        const auto remainder = static_cast<char>(half % 16);
        digits[position] = remainder < 10 ? static_cast<char>('0' + remainder) : static_cast<char>('A' + (remainder - 10));
        half /= 16;
    }
    text.append(digits, sizeof digits);
}

} // namespace

SerialText FormatVolumeSerial(std::uint32_t serial)
{
    SerialText text;
    text.reserve(8);
    AppendHalf(text, serial >> 16);
    AppendHalf(text, serial & 0xFFFFu);
    return text;
}

#ifdef _WIN32

std::uint32_t DriveCSerialNumber()
{
    DWORD serial = 0;
    DWORD maximumComponentLength = 0;
    DWORD fileSystemFlags = 0;
    if (!GetVolumeInformationA("C:\\", nullptr, 0, &serial, &maximumComponentLength, &fileSystemFlags, nullptr, 0)) {
        const DWORD code = GetLastError();
        char buffer[512] = {};
        DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                      buffer, sizeof buffer, nullptr);
        // The system's text ends in a line break and usually a full stop; the error box adds its own.
        while (length > 0 && (buffer[length - 1] == '\r' || buffer[length - 1] == '\n' || buffer[length - 1] == '.'))
            --length;
        throw Error("Cannot read the serial number of drive C:\\. " + std::string(buffer, length));
    }
    return serial;
}

#else

std::uint32_t DriveCSerialNumber()
{
    return RootVolumeSerial(SystemPaths{});
}

#endif

SerialText DriveCSerialText()
{
    return FormatVolumeSerial(DriveCSerialNumber());
}

} // namespace nomer
