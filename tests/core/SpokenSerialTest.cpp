#include "core/SpokenSerial.h"

#include <gtest/gtest.h>

#include <utility>

// Each character a word of its own, separated so that a synthesizer reads "A" as the letter and never joins
// digits into a number.
TEST(SpokenSerial, SpellsEachCharacter)
{
    const std::pair<const char*, const char*> cases[] = {
        {"7E3FB545", "7, E, 3, F, B, 5, 4, 5"},
        {"E82C3301", "E, 8, 2, C, 3, 3, 0, 1"},
        {"00A0AA0A", "0, 0, A, 0, A, A, 0, A"},
        {"FFFFFFFF", "F, F, F, F, F, F, F, F"},
        {"", ""},
    };
    for (const auto& [text, spoken] : cases)
        EXPECT_EQ(nomer::SpokenSerial(text), spoken) << text;
}
