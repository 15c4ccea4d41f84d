#include "core/SerialText.h"

namespace nomer {

namespace {

// Four upper-case hexadecimal digits with leading zeros, built lowest digit first by division.
void AppendHalf(SerialText& text, std::uint32_t half)
{
    char digits[4] = {'0', '0', '0', '0'};
    for (int position = 3; half != 0 && position >= 0; --position) {
        const auto remainder = static_cast<char>(half % 16);
        digits[position] =
            remainder < 10 ? static_cast<char>('0' + remainder) : static_cast<char>('A' + (remainder - 10));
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

} // namespace nomer
