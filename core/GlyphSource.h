#pragma once

// What a font backend gives NumberFont: the face's cell metrics and one glyph at a time. Private to core/;
// each platform's backend (FreeType on Linux, GDI on Windows) implements it in a file of its own.

#include "core/Error.h"
#include "core/FormDescription.h"
#include "core/Glyph.h"

#include <memory>
#include <string>

namespace nomer {

class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // Ascent and descent of the character cell, in pixels.
    virtual int Ascent() const = 0;
    virtual int Descent() const = 0;
    // The family the system picked for the face (fontconfig may substitute a metric twin); for the tests.
    virtual std::string Family() const = 0;
    virtual Glyph Render(char character) = 0;
};

// The number's face (NumberFontFace bold) at an em of emPixels. Throws Error when it can't be loaded.
std::unique_ptr<GlyphSource> OpenNumberFace(int emPixels);

inline Error FontError()
{
    return Error(std::string("Cannot load the font \"") + NumberFontFace + "\" (bold)");
}

} // namespace nomer
