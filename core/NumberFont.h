#pragma once

#include "core/FormDescription.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nomer {

// A rendered glyph: 8-bit coverage, placed relative to the pen on the baseline.
struct Glyph {
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> coverage;
};

class GlyphSource;

// The number's font: "Arial" bold at 48 points, from the platform's font system (FreeType with fontconfig, or
// GDI). Rendered glyphs are kept, so every press after the first only copies pixels.
class NumberFont {
public:
    static constexpr const char* Face = "Arial";
    static constexpr double PointSize = 48.0;
    // The screen resolution the layout is designed at; a pixel ratio scales it.
    static constexpr double DesignedPixelsPerInch = DesignPixelsPerInch;

    explicit NumberFont(double pixelsPerInch = DesignedPixelsPerInch);
    ~NumberFont();
    NumberFont(NumberFont&&) noexcept;
    NumberFont& operator=(NumberFont&&) noexcept;

    int EmPixels() const { return emPixels_; }
    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    int CellHeight() const { return ascent_ + descent_; }
    // The font file, or where the system picks faces by name, the face it picked.
    const std::string& File() const { return file_; }

    const Glyph& GlyphFor(char character);
    // The sum of the glyphs' rounded advances; no kerning, as the cells are laid side by side.
    int TextWidth(std::string_view text);

private:
    std::unique_ptr<GlyphSource> source_;
    std::string file_;
    int emPixels_ = 0;
    int ascent_ = 0;
    int descent_ = 0;
    std::unordered_map<char, Glyph> glyphs_;
};

} // namespace nomer
