// The number's glyphs from FreeType, the face found through fontconfig.
#include "core/GlyphSource.h"
#include "core/LibraryHandle.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>

namespace nomer {

namespace {

using Pattern = LibraryHandle<FcPattern, FcPatternDestroy>;
using FreeTypeLibrary = LibraryHandle<FT_LibraryRec_, FT_Done_FreeType>;
using Face = LibraryHandle<FT_FaceRec_, FT_Done_Face>;

struct FontFile {
    std::string path;
    int index = 0;
};

// Where "Arial" is not installed, fontconfig's substitution rules give its metric twin (Liberation Sans).
FontFile ResolveFont()
{
    Pattern pattern(FcPatternCreate());
    if (!pattern)
        throw FontError();
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(NumberFontFace));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_BOLD);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr)
        throw FontError();
    FontFile font{reinterpret_cast<const char*>(file), 0};
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &font.index);
    return font;
}

int Scale(int fontUnits, int emPixels, int unitsPerEm)
{
    return static_cast<int>(std::lround(static_cast<double>(fontUnits) * emPixels / unitsPerEm));
}

class FreeTypeGlyphSource final : public GlyphSource {
public:
    explicit FreeTypeGlyphSource(int emPixels)
    {
        const FontFile font = ResolveFont();
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0)
            throw FontError();
        library_.reset(library);
        FT_Face face = nullptr;
        if (FT_New_Face(library, font.path.c_str(), font.index, &face) != 0)
            throw FontError();
        face_.reset(face);
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(emPixels)) != 0)
            throw FontError();
        // Character cells span the Windows ascent and descent of the face, as a cell-based text layout draws them.
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (os2 != nullptr && face->units_per_EM != 0 && os2->usWinAscent != 0) {
            ascent_ = Scale(os2->usWinAscent, emPixels, face->units_per_EM);
            descent_ = Scale(os2->usWinDescent, emPixels, face->units_per_EM);
        } else {
            ascent_ = static_cast<int>((face->size->metrics.ascender + 32) >> 6);
            descent_ = static_cast<int>((-face->size->metrics.descender + 32) >> 6);
        }
    }

    int Ascent() const override { return ascent_; }
    int Descent() const override { return descent_; }
    std::string Family() const override { return face_->family_name != nullptr ? face_->family_name : ""; }

    Glyph Render(char character) override
    {
        FT_Face face = face_.get();
        if (FT_Load_Char(face, static_cast<unsigned char>(character), FT_LOAD_RENDER) != 0)
            throw FontError();
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        Glyph glyph;
        glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.width = static_cast<int>(bitmap.width);
        glyph.rows = static_cast<int>(bitmap.rows);
        glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.rows);
        for (int row = 0; row < glyph.rows; ++row) {
            const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
            std::copy(source, source + glyph.width,
                      glyph.coverage.begin() + static_cast<std::ptrdiff_t>(row) * glyph.width);
        }
        return glyph;
    }

private:
    FreeTypeLibrary library_;
    Face face_;
    int ascent_ = 0;
    int descent_ = 0;
};

} // namespace

std::unique_ptr<GlyphSource> OpenNumberFace(int emPixels)
{
    return std::make_unique<FreeTypeGlyphSource>(emPixels);
}

} // namespace nomer
