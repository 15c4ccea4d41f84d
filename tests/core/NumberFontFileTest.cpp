#include "core/NumberFont.h"

#include <gtest/gtest.h>

// Through fontconfig, "Arial" bold is Arial itself or, on a Debian machine, its metric twin.
TEST(NumberFont, ArialBoldResolvesToItsMetricTwinThroughFontconfig)
{
    const nomer::NumberFont font;
    EXPECT_NE(font.File().find("LiberationSans-Bold"), std::string::npos) << font.File();
}
