#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace nomer {

// The error box's text: the message, with a full stop added when its last character sorts after ".".
// Works on UTF-8: a multi-byte last character always sorts after ".", as its code point does.
std::string ErrorBoxText(std::string_view message);

// The error box's text for whatever a handler raised, the same on every platform: the message of an Error or
// any other std::exception, "Out of memory." for std::bad_alloc, "Unknown error." for anything else.
std::string ErrorBoxText(const std::exception_ptr& error) noexcept;

} // namespace nomer
