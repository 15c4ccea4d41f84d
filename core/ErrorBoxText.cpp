#include "core/ErrorBoxText.h"

#include <new>

namespace nomer {

std::string ErrorBoxText(std::string_view message)
{
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

std::string ErrorBoxText(const std::exception_ptr& error) noexcept
{
    // Both fixed texts are short enough to live inside the string itself: no memory is needed to say so.
    static_assert(sizeof "Out of memory." <= 16 && sizeof "Unknown error." <= 16);
    try {
        if (error)
            std::rethrow_exception(error);
        return "Unknown error.";
    } catch (const std::bad_alloc&) {
        return "Out of memory.";
    } catch (const std::exception& exception) {
        try {
            return ErrorBoxText(exception.what());
        } catch (...) {
            return "Out of memory.";
        }
    } catch (...) {
        return "Unknown error.";
    }
}

} // namespace nomer
