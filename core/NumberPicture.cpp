/*
 * Paints text into an RGB raster. DrawNumber measures the text, clears the cells behind it, then
 * moves a pen along the baseline and blends each glyph's coverage into the pixels. Both the fill
 * and the blending clip to the raster, so text larger than the picture loses its edges.
 */
#include "core/NumberPicture.h"

#include "core/NumberFont.h"

#include <algorithm>
#include <cmath>

namespace nomer {

NumberPicture::NumberPicture(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3)
{
}

Color NumberPicture::Pixel(int x, int y) const
{
    const std::uint8_t* pixel = Row(y) + x * 3;
    return {pixel[0], pixel[1], pixel[2]};
}

void NumberPicture::FillRectangle(int left, int top, int right, int bottom, Color color)
{
    // Clamping also turns a reversed rectangle, or one wholly outside, into an empty loop.
    left = std::clamp(left, 0, width_);
    right = std::clamp(right, 0, width_);
    top = std::clamp(top, 0, height_);
    bottom = std::clamp(bottom, 0, height_);
    for (int y = top; y < bottom; ++y) {
        std::uint8_t* pixel = Row(y) + left * 3;
        for (int x = left; x < right; ++x, pixel += 3) {
            pixel[0] = color.red;
            pixel[1] = color.green;
            pixel[2] = color.blue;
        }
    }
}

void FillPicture(NumberPicture& picture)
{
    picture.FillRectangle(0, 0, picture.Width(), picture.Height(), FillColor);
}

namespace {

std::uint8_t Blend(std::uint8_t background, std::uint8_t ink, unsigned coverage)
{
    // Adding 127 rounds to the nearest: background 48 under ink 0 at coverage 128 gives (48 * 127
    // + 127) / 255 = 24, where truncation would give 23.
    return static_cast<std::uint8_t>((background * (255u - coverage) + ink * coverage + 127u) / 255u);
}

// Lays the glyph's coverage over the picture with its top-left corner at (left, top), clipped at every edge.
void BlendGlyph(NumberPicture& picture, const Glyph& glyph, int left, int top, Color ink)
{
    // A negative position skips that much of the glyph: left = -3 starts at column 3. A glyph
    // wholly outside leaves an empty range.
    const int firstRow = std::max(0, -top);
    const int lastRow = std::min(glyph.rows, picture.Height() - top);
    const int firstColumn = std::max(0, -left);
    const int lastColumn = std::min(glyph.width, picture.Width() - left);
    for (int row = firstRow; row < lastRow; ++row) {
        const std::uint8_t* coverage = glyph.coverage.data() + static_cast<std::ptrdiff_t>(row) * glyph.width;
        std::uint8_t* pixel = picture.Row(top + row) + (left + firstColumn) * 3;
        for (int column = firstColumn; column < lastColumn; ++column, pixel += 3) {
            const unsigned alpha = coverage[column];
            if (alpha == 0)
                continue;
            pixel[0] = Blend(pixel[0], ink.red, alpha);
            pixel[1] = Blend(pixel[1], ink.green, alpha);
            pixel[2] = Blend(pixel[2], ink.blue, alpha);
        }
    }
}

} // namespace

void DrawNumber(NumberPicture& picture, NumberFont& font, const SerialText& text, int top)
{
    const int width = font.TextWidth(text);
    // In a picture 385 wide, a text of 300 starts at 42; one of 400 starts at -7 and is clipped on
    // both sides.
    const int left = (picture.Width() - width) / 2; // truncates toward zero, as the layout asks
    picture.FillRectangle(left, top, left + width, top + font.CellHeight(), FillColor);
    const int baseline = top + font.Ascent();
    int pen = left;
    for (const char character : text) {
        const Glyph& glyph = font.GlyphFor(character);
        // glyph.top counts upwards from the baseline while rows run downwards, hence the
        // subtraction.
        BlendGlyph(picture, glyph, pen + glyph.left, baseline - glyph.top, NumberColor);
        pen += glyph.advance;
    }
}

} // namespace nomer
