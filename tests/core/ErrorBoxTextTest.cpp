/*
 * Checks ErrorBoxText on plain messages and on exception pointers, comparing tables of inputs with
 * the exact text expected.
 */
#include "core/ErrorBoxText.h"

#include "core/Error.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <utility>

TEST(ErrorBoxText, AddsAFullStopOnlyAfterCharactersThatSortAfterIt)
{
    // The boundary is '.', 0x2E: '/' at 0x2F gains a stop, ')' at 0x29 doesn't. The Cyrillic
    // message ends in byte 0xB0, negative where char is signed, so it catches a signed comparison.
    const std::pair<const char*, const char*> cases[] = {
        {"Disk full", "Disk full."},
        {"JPEG error #42", "JPEG error #42."}, // digits sort after "."
        {"Done.", "Done."},
        {"Why?", "Why?."},  // '?' sorts after '.'
        {"Stop!", "Stop!"}, // '!' sorts before '.'
        {"(x)", "(x)"},
        {"path/", "path/."},
        {"", ""},
        {"Нет доступа", "Нет доступа."}, // a Cyrillic letter sorts after '.'
    };
    for (const auto& [message, text] : cases)
        EXPECT_EQ(nomer::ErrorBoxText(message), text) << message;
}

// Whatever a handler raises reads the same on every platform.
TEST(ErrorBoxText, NamesEveryKindOfFailure)
{
    // The thrown int has no what(), and a null pointer must not be rethrown; both need the
    // fallback text.
    const std::pair<std::exception_ptr, const char*> cases[] = {
        {std::make_exception_ptr(nomer::Error("Cannot create file \"x\". Permission denied")),
         "Cannot create file \"x\". Permission denied."},
        {std::make_exception_ptr(std::runtime_error("JPEG error #3")), "JPEG error #3."},
        {std::make_exception_ptr(std::bad_alloc()), "Out of memory."},
        {std::make_exception_ptr(42), "Unknown error."},
        {std::exception_ptr(), "Unknown error."},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(nomer::ErrorBoxText(error), text);
}
