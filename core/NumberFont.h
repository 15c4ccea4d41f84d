#pragma once

#include "core/FormDescription.h"
#include "core/Glyph.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace nomer {

class GlyphSource;

// The number's font (NumberFontFace bold at NumberFontPoints), from the platform's font system (FreeType with
// fontconfig, or GDI). Rendered glyphs are kept, so every press after the first only copies pixels.
class NumberFont {
public:
    explicit NumberFont(double pixelsPerInch = DesignPixelsPerInch);
    ~NumberFont();
    NumberFont(NumberFont&&) noexcept;
    NumberFont& operator=(NumberFont&&) noexcept;

    int EmPixels() const { return emPixels_; }
    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    int CellHeight() const { return ascent_ + descent_; }
    // The family the system picked for the face; for the tests, which check it is Arial or its metric twin.
    std::string Family() const;

    const Glyph& GlyphFor(char character);
    // The sum of the glyphs' rounded advances; no kerning, as the cells are laid side by side.
    int TextWidth(std::string_view text);

private:
    std::unique_ptr<GlyphSource> source_;
    int emPixels_ = 0;
    int ascent_ = 0;
    int descent_ = 0;
    std::unordered_map<char, Glyph> glyphs_;
};

} // namespace nomer
