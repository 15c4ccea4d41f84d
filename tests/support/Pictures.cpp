/*
 * Judges number pictures in two independent ways and makes the pictures that tests expect.
 * DesignedLayoutFault works from the constants in the header and scans each pixel for colour and
 * position, while ReferenceFault compares the ink of two pictures with some tolerance.
 * ReferencePicture draws through the core instead, for exact comparison with SamePixels. The two
 * fault functions return an empty string for a match and otherwise a sentence about the first
 * difference found.
 */
#include "tests/support/Pictures.h"

#include "core/NumberFont.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace nomer::test {

namespace {

// Halves round away from zero: a height of 89 at a ratio of 1.5 is 133.5 and becomes 134.
int Scaled(int designed, double pixelRatio)
{
    return static_cast<int>(std::lround(designed * pixelRatio));
}

// Arial bold's advances in its units: every digit alike, then the capitals A to F.
int AdvanceUnits(char character)
{
    if (character >= '0' && character <= '9')
        return 1139;
    switch (character) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
        return 1479;
    case 'E':
        return 1366;
    case 'F':
        return 1251;
    default:
        throw std::invalid_argument(std::string("no designed advance for '") + character + "'");
    }
}

std::string Text(const Color& color)
{
    return std::to_string(color.red) + "," + std::to_string(color.green) + "," + std::to_string(color.blue);
}

std::string At(int x, int y)
{
    return " at " + std::to_string(x) + "," + std::to_string(y);
}

// How far the pixel lies from the fill toward the number, as its green channel tells: 0 to 128.
int Ink(const Color& color)
{
    // The fill's green is 128 and the number's 0, so a fill pixel has ink 0 and a navy one 128.
    // Greens above the fill's are clamped to 0.
    return std::clamp(DesignedFillColor.green - int{color.green}, 0, 128);
}

// Whether the colour is the fill laid over with the number at some coverage, as anti-aliasing blends them
// (within the rounding of each channel).
bool BetweenFillAndNumber(const Color& color)
{
    // Green sets the coverage, and red and blue must agree with it. A green of 64 means half
    // coverage, so red must be within 2 of 24 and blue within 2 of 191.5.
    const double coverage = Ink(color) / double(DesignedFillColor.green - DesignedNumberColor.green);
    const auto near = [coverage](int channel, int fill, int number) {
        return std::abs(channel - (fill + (number - fill) * coverage)) <= 2.0;
    };
    return near(color.red, DesignedFillColor.red, DesignedNumberColor.red) &&
           near(color.blue, DesignedFillColor.blue, DesignedNumberColor.blue);
}

} // namespace

int ArialPixels(int units, double pixelRatio)
{
    // The em is rounded to whole pixels before the length is. A digit is 1139 * 64 / 2048 = 35.6,
    // so 36 pixels; at a ratio of 2 it is 71, not 72.
    return static_cast<int>(std::lround(units * double(Scaled(DesignedEmPixels, pixelRatio)) / ArialUnitsPerEm));
}

int DesignedTextWidth(std::string_view text, double pixelRatio)
{
    int width = 0;
    // Rounding happens per character, before adding: "0001FFFF" is 4 * 36 + 4 * 39 = 300 pixels.
    for (const char character : text)
        width += ArialPixels(AdvanceUnits(character), pixelRatio);
    return width;
}

std::string DesignedLayoutFault(const NumberPicture& picture, std::string_view text, double pixelRatio)
{
    const int width = Scaled(DesignedPictureWidth, pixelRatio), height = Scaled(DesignedPictureHeight, pixelRatio);
    if (picture.Width() != width || picture.Height() != height)
        return "the picture is " + std::to_string(picture.Width()) + " x " + std::to_string(picture.Height()) +
               ", not " + std::to_string(width) + " x " + std::to_string(height);
    // The cells as designed: centred by their width (the division truncating), NumberTop down, an ascent and a
    // descent high; the ink of the figures stands on the baseline, a figure's height tall.
    const int textWidth = text.empty() ? 0 : DesignedTextWidth(text, pixelRatio);
    // For "0001FFFF" at a ratio of 1 the cells run from (385 - 300) / 2 = 42 up to, but not
    // including, 342.
    const int cellLeft = (width - textWidth) / 2, cellRight = cellLeft + textWidth;
    const int cellTop = Scaled(DesignedNumberTop, pixelRatio);
    // At a ratio of 1 the ascent is 58 pixels and the descent 14, which puts the baseline at 8 +
    // 58 = 66 and the bottom of the cells at 80.
    const int baseline = cellTop + ArialPixels(ArialAscentUnits, pixelRatio);
    const int cellBottom = baseline + ArialPixels(ArialDescentUnits, pixelRatio);
    const int outline = static_cast<int>(std::ceil(2 * pixelRatio)); // how far a face's outlines may differ

    // The bounds start inside out, so the first inked pixel sets all four. Right and bottom are
    // one past the last inked pixel.
    int inkLeft = width, inkRight = 0, inkTop = height, inkBottom = 0;
    bool solid = false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Color color = picture.Pixel(x, y);
            if (color == DesignedFillColor)
                continue;
            // With an empty text cellLeft equals cellRight, so any pixel that isn't the fill
            // counts as outside. That is the whole check of a blank picture.
            if (x < cellLeft || x >= cellRight || y < cellTop || y >= cellBottom)
                return Text(color) + At(x, y) + ", outside the cells " + std::to_string(cellLeft) + ".." +
                       std::to_string(cellRight) + " x " + std::to_string(cellTop) + ".." + std::to_string(cellBottom) +
                       " (the fill is " + Text(DesignedFillColor) + ")";
            if (!BetweenFillAndNumber(color))
                return Text(color) + At(x, y) + " is no blend of the fill " + Text(DesignedFillColor) +
                       " and the number " + Text(DesignedNumberColor);
            // One pixel of the pure number colour is enough; without it a picture made of faint
            // blends alone would pass the colour check.
            solid = solid || color == DesignedNumberColor;
            inkLeft = std::min(inkLeft, x);
            inkRight = std::max(inkRight, x + 1);
            inkTop = std::min(inkTop, y);
            inkBottom = std::max(inkBottom, y + 1);
        }
    // Getting here without text means that every pixel had the fill colour.
    if (text.empty())
        return {};
    if (!solid)
        return "no pixel has the number's colour " + Text(DesignedNumberColor);
    // At a ratio of 1 a figure is 46 pixels tall, so its top belongs at row 66 - 46 = 20, and rows
    // 18 to 22 are accepted.
    const int figureTop = baseline - ArialPixels(ArialFigureHeightUnits, pixelRatio);
    if (std::abs(inkTop - figureTop) > outline || std::abs(inkBottom - baseline) > outline)
        return "the ink runs from row " + std::to_string(inkTop) + " to " + std::to_string(inkBottom) +
               ", not from about " + std::to_string(figureTop) + " to the baseline " + std::to_string(baseline);
    // Compares the left margin with the right one, allowing 3 pixels at a ratio of 1 and 6 at 2,
    // as the glyphs needn't fill their cells evenly.
    if (std::abs(inkLeft - (width - inkRight)) > 3 * outline / 2)
        return "the ink has margins of " + std::to_string(inkLeft) + " on the left and " +
               std::to_string(width - inkRight) + " on the right";
    return {};
}

std::string ReferenceFault(const NumberPicture& picture, const NumberPicture& reference)
{
    // Must come first: the loop reads both pictures at the same coordinates.
    if (picture.Width() != reference.Width() || picture.Height() != reference.Height())
        return "the picture is " + std::to_string(picture.Width()) + " x " + std::to_string(picture.Height()) +
               ", the reference " + std::to_string(reference.Width()) + " x " + std::to_string(reference.Height());
    long inked = 0, apart = 0, ink = 0, referenceInk = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const int shown = Ink(picture.Pixel(x, y)), expected = Ink(reference.Pixel(x, y));
            inked += expected > 0;
            // Ink goes up to 128, so 32 is a quarter of it.
            apart += std::abs(shown - expected) > 32;
            ink += shown;
            referenceInk += expected;
        }
    // Whole-number form of the 2% limit: 5000 inked pixels allow 100 that differ. A blank
    // reference allows none.
    if (apart * 50 > inked)
        return std::to_string(apart) + " pixels differ by more than a quarter of the ink, of " + std::to_string(inked) +
               " inked in the reference";
    // Catches strokes that are slightly heavier or lighter throughout, where no single pixel is
    // far enough off to count above.
    if (std::abs(ink - referenceInk) * 100 > 3 * referenceInk)
        return "the ink adds up to " + std::to_string(ink) + ", the reference's to " + std::to_string(referenceInk);
    return {};
}

NumberPicture ReferencePicture(std::string_view text, double pixelRatio)
{
    NumberPicture picture(DevicePixels(DesignedPictureWidth, pixelRatio),
                          DevicePixels(DesignedPictureHeight, pixelRatio));
    FillPicture(picture);
    // An empty text leaves the filled picture as it is, and no SerialText is made from it.
    if (!text.empty()) {
        NumberFont font(DesignPixelsPerInch * pixelRatio);
        DrawNumber(picture, font, SerialText(text), DevicePixels(NumberTop, pixelRatio));
    }
    return picture;
}

bool SamePixels(const NumberPicture& a, const NumberPicture& b)
{
    // The sizes are compared first, because std::equal takes its length from a alone and would
    // read past the end of a smaller b.
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::equal(a.Data(), a.Data() + static_cast<std::size_t>(a.Stride()) * a.Height(), b.Data());
}

void WritePpm(const std::filesystem::path& path, const NumberPicture& picture)
{
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << picture.Width() << " " << picture.Height() << "\n255\n";
    // PPM rows have no padding, so writing the buffer in one go relies on a stride of exactly
    // three bytes per pixel.
    file.write(reinterpret_cast<const char*>(picture.Data()),
               static_cast<std::streamsize>(picture.Stride()) * picture.Height());
    // Flushing brings out errors still held back by the buffer, such as a full disk; a file that
    // never opened fails here too.
    if (!file.flush())
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace nomer::test
