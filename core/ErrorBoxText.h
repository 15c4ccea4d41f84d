#pragma once

#include <string>
#include <string_view>

namespace nomer {

// The error box's text: the message, with a full stop added when its last character sorts after ".".
// Works on UTF-8: a multi-byte last character always sorts after ".", as its code point does.
std::string ErrorBoxText(std::string_view message);

} // namespace nomer
