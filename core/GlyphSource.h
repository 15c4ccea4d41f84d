#pragma once

// What a font backend gives NumberFont: the face's cell metrics and one glyph at a time. Private to core/;
// each platform's backend (FreeType on Linux, GDI on Windows) implements it in a file of its own.

#include "core/Error.h"
#include "core/NumberFont.h"

#include <memory>
#include <string>

namespace nomer {

class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // Ascent and descent of the character cell, in pixels.
    virtual int Ascent() const = 0;
    virtual int Descent() const = 0;
    // Where the face came from: its file, or the face name the system chose.
    virtual std::string Origin() const = 0;
    virtual Glyph Render(char character) = 0;
};

// The number's face ("Arial" bold) at an em of emPixels. Throws Error when it can't be loaded.
std::unique_ptr<GlyphSource> OpenNumberFace(int emPixels);

Error FontError();

} // namespace nomer
