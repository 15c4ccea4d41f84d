#pragma once

#include "core/FormDescription.h"
#include "core/SerialText.h"

#include <cstdint>
#include <vector>

namespace nomer {

// 24-bit RGB raster, rows top-down with no padding: the layout libjpeg and QImage::Format_RGB888 both take.
class NumberPicture {
public:
    NumberPicture() = default;
    NumberPicture(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Stride() const { return width_ * 3; }
    const std::uint8_t* Data() const { return pixels_.data(); }
    const std::uint8_t* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * Stride(); }
    std::uint8_t* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * Stride(); }
    Color Pixel(int x, int y) const;

    // Paints the rectangle from (left, top) to (right, bottom), right and bottom exclusive, clipped to the raster.
    void FillRectangle(int left, int top, int right, int bottom, Color color);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

class NumberFont;

// Paints every pixel with FillColor.
void FillPicture(NumberPicture& picture);

// Draws text centred by its measured width, the top of its character cells at top, on opaque FillColor cells.
void DrawNumber(NumberPicture& picture, NumberFont& font, const SerialText& text, int top = NumberTop);

} // namespace nomer
