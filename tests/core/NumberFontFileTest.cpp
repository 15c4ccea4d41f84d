#include "core/NumberFont.h"

#include <gtest/gtest.h>

// Through fontconfig, "Arial" bold is Arial itself or, on a machine without it, its metric twin: either way the
// same cells and advances, so the number is laid out as Windows lays it out. A regular weight or another family
// would show in the letters' advances.
TEST(NumberFont, ArialBoldResolvesToArialOrItsMetricTwinThroughFontconfig)
{
    nomer::NumberFont font;
    EXPECT_TRUE(font.Family() == "Arial" || font.Family() == "Liberation Sans") << font.Family();
    EXPECT_EQ(font.EmPixels(), 64);
    EXPECT_EQ(font.Ascent(), 58); // Arial's Windows ascent and descent at a 64-pixel em
    EXPECT_EQ(font.Descent(), 14);
    EXPECT_EQ(font.GlyphFor('0').advance, 36); // digits: 1139 of 2048 units, in both weights
    EXPECT_EQ(font.GlyphFor('B').advance, 46); // bold: 1479 units; the regular weight's 1366 would give 43
}
