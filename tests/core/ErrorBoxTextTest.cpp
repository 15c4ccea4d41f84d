#include "core/ErrorBoxText.h"

#include <gtest/gtest.h>

#include <utility>

TEST(ErrorBoxText, AddsAFullStopOnlyAfterCharactersThatSortAfterIt)
{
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
