/*
 * Puts separators between a text's characters.
 */
#include "core/SpokenSerial.h"

namespace nomer {

std::string SpokenSerial(const SerialText& text)
{
    std::string spoken;
    for (const char character : text) {
        // False only for the first character: "7E" becomes "7, E".
        if (!spoken.empty())
            spoken += ", ";
        spoken += character;
    }
    return spoken;
}

} // namespace nomer
