#pragma once

// The form as designed: the window's and its controls' bounds, captions and font, the picture's colours, the
// margins, the save dialog's settings and the JPEG's quality. Lengths are pixels at 96 pixels per inch. Both
// windows and the benchmarks read them from here; the tests check what the program shows and writes against
// the same numbers written out in the tests themselves, so a wrong constant here fails them.

#include <cmath>
#include <cstdint>

namespace nomer {

inline constexpr int DesignPixelsPerInch = 96;

// A length designed at DesignPixelsPerInch, in device pixels at a pixel ratio (rounded to the nearest).
inline int DevicePixels(int designed, double pixelRatio)
{
    return static_cast<int>(std::lround(designed * pixelRatio));
}

struct Bounds {
    int left;
    int top;
    int width;
    int height;
    constexpr int Right() const { return left + width; }
    constexpr int Bottom() const { return top + height; }
    // Where a click lands on the control (integer halves, as a pointer's coordinates are).
    constexpr int CenterX() const { return left + width / 2; }
    constexpr int CenterY() const { return top + height / 2; }
    friend constexpr bool operator==(const Bounds&, const Bounds&) = default;
};

// A component of the form; the C++ name of its constant is its name in the form.
struct Control {
    Bounds bounds;
    const char* caption;
    int tabOrder; // -1: takes no focus
};

// From the last control to the client area's right and bottom edges.
inline constexpr int ClientMargin = 8;

namespace Form {
// The window as created, before the fitting makes its client area end ClientMargin beyond the last control.
inline constexpr Control Window{{549, 143, 414, 211}, "ОПРЕДЕЛЕНИЕ СЕРИЙНОГО НОМЕРА ДИСКА C:\\", -1};
inline constexpr Control Image1{{8, 8, 385, 89}, "", -1};
inline constexpr Control Button1{{8, 104, 385, 25}, "ОПРЕДЕЛИТЬ НОМЕР ДИСКА C:\\", 0};
inline constexpr Control Button2{{8, 136, 385, 25}, "СОХРАНИТЬ НОМЕР, КАК ФАЙЛ  NOMER_C.JPG", 1};
// The client area once fitted.
inline constexpr int ClientWidth = Button2.bounds.Right() + ClientMargin;
inline constexpr int ClientHeight = Button2.bounds.Bottom() + ClientMargin;
} // namespace Form

// The captions' font. Where the system has no "MS Sans Serif", its sans-serif stands in.
inline constexpr char FormFontFace[] = "MS Sans Serif";
inline constexpr int FormFontPoints = 8;
// The number's font, bold. Where the system has no Arial, fontconfig gives its metric twin (Liberation Sans).
inline constexpr char NumberFontFace[] = "Arial";
inline constexpr double NumberFontPoints = 48.0;

struct Color {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    constexpr std::uint32_t Rgb() const { return std::uint32_t{red} << 16 | std::uint32_t{green} << 8 | blue; }
    friend constexpr bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color FillColor{48, 128, 255}; // the picture's background
inline constexpr Color NumberColor{0, 0, 128};  // navy: the number
// From the picture's top edge to the top of the number's character cells.
inline constexpr int NumberTop = 8;

// The save dialog's settings, given on every press.
inline constexpr char SaveFilterName[] = "JPG";
inline constexpr char SaveFilterPattern[] = "*.jpg";
inline constexpr char SaveDefaultExt[] = "jpg";
inline constexpr char SaveFileName[] = "NOMER_C.JPG";

// The saved picture's compression quality, as libjpeg's jpeg_set_quality takes it: 100 makes every entry of both
// quantisation tables 1. The other settings (floating-point DCT, libjpeg's defaults) are the encoder's code.
inline constexpr int JpegQuality = 100;

} // namespace nomer
