// The number's glyphs from FreeType, the face found through fontconfig.
#include "core/GlyphSource.h"
#include "core/LibraryHandle.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>

namespace nomer {

namespace {

using Pattern = LibraryHandle<FcPattern, FcPatternDestroy>;
using FreeTypeLibrary = LibraryHandle<FT_LibraryRec_, FT_Done_FreeType>;
using Face = LibraryHandle<FT_FaceRec_, FT_Done_Face>;

// A path alone does not name a face: one collection file can hold several, told apart by index.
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

// Converts font design units to pixels, rounding to the nearest: 1854 units at 16 pixels per em
// and 2048 units per em give 14.48, so 14.
int Scale(int fontUnits, int emPixels, int unitsPerEm)
{
    return static_cast<int>(std::lround(static_cast<double>(fontUnits) * emPixels / unitsPerEm));
}

class FreeTypeGlyphSource final : public GlyphSource {
public:
    explicit FreeTypeGlyphSource(int emPixels) : emPixels_(emPixels)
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

    // A face's own bitmaps may come in any of FreeType's pixel modes (a BDF strike is 1 bit a pixel, a colour
    // face's BGRA): every one is made 8-bit coverage. A glyph larger than MaxGlyphEms em either way is a broken
    // face (one with a tiny unitsPerEm renders every glyph huge) and is refused before it is rendered.
    Glyph Render(char character) override
    {
        FT_Face face = face_.get();
        if (FT_Load_Char(face, static_cast<unsigned char>(character), FT_LOAD_DEFAULT) != 0)
            throw FontError();
        const FT_GlyphSlot slot = face->glyph;
        const long limit = static_cast<long>(MaxGlyphEms) * emPixels_ * 64;
        if (slot->metrics.width > limit || slot->metrics.height > limit)
            throw FontError();
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
            throw FontError();
        Glyph glyph;
        glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        Coverage(slot->bitmap, glyph);
        return glyph;
    }

private:
    static constexpr int MaxGlyphEms = 4;

    // The bitmap as one byte a pixel, 0 to 255, rows top to bottom.
    void Coverage(const FT_Bitmap& bitmap, Glyph& glyph)
    {
        // Subpixel bitmaps hold three samples a pixel, across (LCD) or down (LCD_V): each pixel takes their mean.
        const int across = bitmap.pixel_mode == FT_PIXEL_MODE_LCD ? 3 : 1;
        const int down = bitmap.pixel_mode == FT_PIXEL_MODE_LCD_V ? 3 : 1;
        ConvertedBitmap gray(library_.get());
        if (FT_Bitmap_Convert(library_.get(), &bitmap, &gray.bitmap, 1) != 0)
            throw FontError();
        const FT_Bitmap& converted = gray.bitmap;
        const unsigned levels = converted.num_grays > 1 ? converted.num_grays - 1u : 1u;
        glyph.width = static_cast<int>(converted.width) / across;
        glyph.rows = static_cast<int>(converted.rows) / down;
        glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.rows);
        for (int row = 0; row < glyph.rows; ++row) {
            for (int column = 0; column < glyph.width; ++column) {
                unsigned sum = 0;
                for (int y = 0; y < down; ++y)
                    for (int x = 0; x < across; ++x)
                        sum += converted.buffer[static_cast<std::ptrdiff_t>(row * down + y) * converted.pitch +
                                                column * across + x];
                const unsigned samples = static_cast<unsigned>(across * down);
                glyph.coverage[static_cast<std::size_t>(row) * glyph.width + column] =
                    static_cast<std::uint8_t>((sum * 255u + levels * samples / 2) / (levels * samples));
            }
        }
    }

    struct ConvertedBitmap {
        explicit ConvertedBitmap(FT_Library owner) : library(owner) { FT_Bitmap_Init(&bitmap); }
        ~ConvertedBitmap() { FT_Bitmap_Done(library, &bitmap); }
        ConvertedBitmap(const ConvertedBitmap&) = delete;
        ConvertedBitmap& operator=(const ConvertedBitmap&) = delete;
        FT_Library library;
        FT_Bitmap bitmap;
    };

    FreeTypeLibrary library_;
    Face face_;
    int emPixels_ = 0;
    int ascent_ = 0;
    int descent_ = 0;
};

} // namespace

std::unique_ptr<GlyphSource> OpenNumberFace(int emPixels)
{
    return std::make_unique<FreeTypeGlyphSource>(emPixels);
}

} // namespace nomer
