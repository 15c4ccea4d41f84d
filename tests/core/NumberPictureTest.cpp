#include "core/NumberPicture.h"
#include "core/NumberFont.h"
#include "tests/support/Pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>

namespace {

using nomer::Color;
using nomer::NumberPicture;
// What the picture should look like, written out in the tests rather than read from the core.
using nomer::test::DesignedFillColor;
using nomer::test::DesignedNumberColor;
using nomer::test::DesignedNumberTop;

// A background that must differ from FillColor and NumberColor; otherwise the character cells
// could not be told from what lies around them.
constexpr Color White{255, 255, 255};

struct Box {
    // The start values are inside out, so the first pixel found sets all four sides: (5, 7) gives
    // left 5, top 7, right 6, bottom 8. If none is found, right stays -1, which is what Empty
    // tests.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1; // right and bottom exclusive
    bool Empty() const { return right < 0; }
    bool Contains(const Box& inner) const
    {
        // Shared edges count as inside. An empty box passes too, because of its start values, so
        // callers have to rule that out first.
        return inner.left >= left && inner.right <= right && inner.top >= top && inner.bottom <= bottom;
    }
};

// The bounds of every pixel for which keep() holds.
template <typename Keep>
Box BoundsOf(const NumberPicture& picture, Keep keep)
{
    Box box;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (keep(picture.Pixel(x, y))) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                // One past the pixel, so that right - left is the width: columns 3 to 5 give 6 - 3
                // = 3.
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

using nomer::test::DesignedLayoutFault;
using nomer::test::DesignedPictureHeight;
using nomer::test::DesignedPictureWidth;
using nomer::test::DesignedTextWidth;
using nomer::test::ReferencePicture;
using nomer::test::SamePixels;

class NumberPictureTest : public ::testing::Test {
protected:
    // The font is shared by the whole suite, so a test that replaced or changed it would affect
    // those that run after it.
    static void SetUpTestSuite() { font_ = std::make_unique<nomer::NumberFont>(); }
    static void TearDownTestSuite() { font_.reset(); }
    static std::unique_ptr<nomer::NumberFont> font_;
};

std::unique_ptr<nomer::NumberFont> NumberPictureTest::font_;

TEST_F(NumberPictureTest, FillPaintsEveryPixel)
{
    NumberPicture picture(DesignedPictureWidth, DesignedPictureHeight);
    nomer::FillPicture(picture);
    EXPECT_TRUE(BoundsOf(picture, [](Color c) { return c != DesignedFillColor; }).Empty());
    EXPECT_EQ(DesignedLayoutFault(picture, ""), "");
}

TEST_F(NumberPictureTest, TheFontIsArialBoldAt48PointsOrItsMetricTwin)
{
    EXPECT_EQ(font_->EmPixels(), 64); // 48 points at 96 pixels per inch
    EXPECT_EQ(font_->Ascent(), 58);   // Arial's Windows ascent and descent at a 64-pixel em
    EXPECT_EQ(font_->Descent(), 14);
    // The argument is the pixels per inch: 48 points are 48/72 inch, so 96 gives 64 pixels and 192
    // gives 128.
    EXPECT_EQ(nomer::NumberFont(192.0).EmPixels(), 128);
}

TEST(DevicePixels, DesignedLengthsScaleByThePixelRatioRoundedToTheNearest)
{
    // Columns are designed length, ratio and expected device pixels. 385 at 1.25 is 481.25 and
    // rounds down, the opposite of the 133.5 case.
    const std::tuple<int, double, int> cases[] = {
        {385, 1.0, 385},  {89, 1.0, 89}, {385, 2.0, 770},
        {89, 2.0, 178},   {8, 2.0, 16},  {89, 1.5, 134}, // 133.5 rounds up
        {385, 1.25, 481}, {8, 1.25, 10}, {0, 3.0, 0},
    };
    for (const auto& [designed, ratio, device] : cases)
        EXPECT_EQ(nomer::DevicePixels(designed, ratio), device) << designed << " at " << ratio;
}

// Drawn on white, the opaque character cells show as FillColor: their bounds are the text's layout.
TEST_F(NumberPictureTest, CellsAreCentredByMeasuredWidthAtAFixedTopWithInkOnlyInside)
{
    for (const char* text : {"88888888", "BBBBBBBB", "11111111", "0001FFFF", "E82C3301", "00000000"}) {
        SCOPED_TRACE(text);
        NumberPicture picture(DesignedPictureWidth, DesignedPictureHeight);
        picture.FillRectangle(0, 0, DesignedPictureWidth, DesignedPictureHeight, White);
        nomer::DrawNumber(picture, *font_, text);

        const Box cells = BoundsOf(picture, [](Color c) { return c != White; });
        EXPECT_EQ(cells.top, DesignedNumberTop);
        EXPECT_EQ(cells.bottom - cells.top, 58 + 14) << "Arial's ascent and descent at a 64-pixel em";
        EXPECT_EQ(cells.bottom - cells.top, font_->CellHeight());
        EXPECT_EQ(cells.right - cells.left, DesignedTextWidth(text));
        EXPECT_EQ(cells.right - cells.left, font_->TextWidth(text));
        EXPECT_EQ(cells.left, (DesignedPictureWidth - DesignedTextWidth(text)) / 2);
        EXPECT_LE(std::abs(cells.left - (DesignedPictureWidth - cells.right)), 1) << "left and right margins";

        const Box ink = BoundsOf(picture, [](Color c) { return c != White && c != DesignedFillColor; });
        ASSERT_FALSE(ink.Empty());
        EXPECT_TRUE(cells.Contains(ink));
        EXPECT_FALSE(BoundsOf(picture, [](Color c) { return c == DesignedNumberColor; }).Empty()) << "solid navy stems";
        // Anti-aliased edges lie between the two colours; nothing else appears.
        EXPECT_TRUE(BoundsOf(picture, [](Color c) {
                        return c != White && (c.red > DesignedFillColor.red || c.green > DesignedFillColor.green ||
                                              c.blue < DesignedNumberColor.blue || c.red > c.green);
                    }).Empty());
    }
}

// The picture as the window draws it, at the designed density and at twice it, against the design: its size,
// its two colours, the cells centred NumberTop down and the figures' ink on the baseline, a figure's height tall.
TEST_F(NumberPictureTest, TheDrawnNumberHasTheDesignedLayout)
{
    for (const double ratio : {1.0, 2.0})
        for (const char* text : {"", "88888888", "11111111", "BBBBBBBB", "0001FFFF", "E82C3301", "ABCDEF01"}) {
            SCOPED_TRACE(std::string(*text != '\0' ? text : "blank") + " at " + std::to_string(ratio));
            EXPECT_EQ(DesignedLayoutFault(ReferencePicture(text, ratio), text, ratio), "");
        }
}

TEST_F(NumberPictureTest, WideLettersAndDigitsBothGetEqualMargins)
{
    int margins[2] = {};
    for (int index = 0; const char* text : {"BBBBBBBB", "11111111"}) {
        SCOPED_TRACE(text);
        NumberPicture picture(DesignedPictureWidth, DesignedPictureHeight);
        picture.FillRectangle(0, 0, DesignedPictureWidth, DesignedPictureHeight, White);
        nomer::DrawNumber(picture, *font_, text);
        const Box cells = BoundsOf(picture, [](Color c) { return c != White; });
        const int left = cells.left;
        const int right = DesignedPictureWidth - cells.right;
        EXPECT_GT(left, 0);
        EXPECT_LE(std::abs(left - right), 1) << left << " on the left, " << right << " on the right";
        margins[index++] = left;
    }
    EXPECT_GT(margins[1], margins[0]) << "the width is measured, not counted in characters";
}

TEST_F(NumberPictureTest, RedrawingGivesTheSamePixelsAsDrawingOnce)
{
    NumberPicture once(DesignedPictureWidth, DesignedPictureHeight);
    nomer::FillPicture(once);
    nomer::DrawNumber(once, *font_, "ABCDEF01");

    NumberPicture twice(DesignedPictureWidth, DesignedPictureHeight);
    nomer::FillPicture(twice);
    // Another number goes in first, and ABCDEF01 is then drawn twice. Remains of the eights, or
    // smoothed edges darkened by a second pass, would make the pixels differ from those drawn
    // once.
    nomer::DrawNumber(twice, *font_, "88888888");
    for (int press = 0; press < 2; ++press) {
        nomer::FillPicture(twice);
        nomer::DrawNumber(twice, *font_, "ABCDEF01");
    }
    EXPECT_TRUE(SamePixels(once, twice));
}

TEST_F(NumberPictureTest, TextWiderThanThePictureIsClippedAtEveryEdge)
{
    // Narrower and lower than the text: x is negative and the cells run past the bottom and both sides.
    for (const auto& [width, height] :
         {std::pair{100, 30}, {3, 3}, {1, DesignedPictureHeight}, {0, 0}, {DesignedPictureWidth, 5}}) {
        SCOPED_TRACE(width);
        NumberPicture picture(width, height);
        picture.FillRectangle(0, 0, width, height, White);
        nomer::DrawNumber(picture, *font_, "BBBBBBBB");
        // The cells as laid out, clipped to the picture: opaque inside, and not a pixel written outside.
        const int textWidth = font_->TextWidth("BBBBBBBB");
        const Box laidOut{(width - textWidth) / 2, DesignedNumberTop, (width - textWidth) / 2 + textWidth,
                          DesignedNumberTop + font_->CellHeight()};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool inside = x >= laidOut.left && x < laidOut.right && y >= laidOut.top && y < laidOut.bottom;
                ASSERT_EQ(picture.Pixel(x, y) != White, inside) << "at " << x << "," << y;
            }
        if (width == 100) {
            // The middle of the text shows: its cells cover the whole width and ink lies on them.
            const Box cells = BoundsOf(picture, [](Color c) { return c != White; });
            EXPECT_EQ(cells.left, 0);
            EXPECT_EQ(cells.right, width);
            EXPECT_FALSE(BoundsOf(picture, [](Color c) { return c == DesignedNumberColor; }).Empty());
        }
    }
}

} // namespace
