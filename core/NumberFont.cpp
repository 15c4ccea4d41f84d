/*
 * Turns a density into a whole-pixel em size, opens the face once at that size, and caches each
 * rendered character, so measuring a text already renders what drawing it needs.
 */
#include "core/NumberFont.h"

#include "core/GlyphSource.h"

#include <cmath>

namespace nomer {

// At 96 pixels per inch, 48 points give 48 * 96 / 72 = 64 pixels.
NumberFont::NumberFont(double pixelsPerInch)
    : emPixels_(static_cast<int>(std::lround(NumberFontPoints * pixelsPerInch / 72.0)))
{
    source_ = OpenNumberFace(emPixels_);
    ascent_ = source_->Ascent();
    descent_ = source_->Descent();
}

// Defaulted here, where GlyphSource is complete, as unique_ptr's deleter requires.
NumberFont::~NumberFont() = default;
NumberFont::NumberFont(NumberFont&&) noexcept = default;
NumberFont& NumberFont::operator=(NumberFont&&) noexcept = default;

std::string NumberFont::Family() const
{
    return source_->Family();
}

const Glyph& NumberFont::GlyphFor(char character)
{
    if (const auto found = glyphs_.find(character); found != glyphs_.end())
        return found->second;
    // Rehashing an unordered_map does not move its elements, so references returned earlier stay
    // valid.
    return glyphs_.emplace(character, source_->Render(character)).first->second;
}

int NumberFont::TextWidth(std::string_view text)
{
    int width = 0;
    for (const char character : text)
        width += GlyphFor(character).advance;
    return width;
}

} // namespace nomer
