#pragma once

#include "core/SerialText.h"

#include <string>

namespace nomer {

// The number as a screen reader should say it: one character at a time, "7, E, 3, F, B, 5, 4, 5". Read as it
// is drawn, speech synthesizers group the digits into numbers ("five hundred forty-five"), and with only spaces
// between them read a lone "A" as the article; a comma after each character makes each one a word of its own.
std::string SpokenSerial(const SerialText& text);

} // namespace nomer
