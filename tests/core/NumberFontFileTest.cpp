#include "core/Error.h"
#include "core/NumberFont.h"
#include "tests/core/IsolatedChild.h"
#include "tests/support/Files.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Through fontconfig, "Arial" bold is Arial itself or, on a machine without it, one of the faces fontconfig's own
// metric aliases give for it (Liberation Sans, or Arimo from fonts-croscore, of which Liberation Sans 2 is made):
// either way the same cells and advances, so the number is laid out as Windows lays it out. A regular weight or
// another family would show in the letters' advances.
TEST(NumberFont, ArialBoldResolvesToArialOrItsMetricTwinThroughFontconfig)
{
    nomer::NumberFont font;
    const std::string family = font.Family();
    EXPECT_TRUE(family == "Arial" || family == "Liberation Sans" || family == "Arimo") << family;
    EXPECT_EQ(font.EmPixels(), 64);
    EXPECT_EQ(font.Ascent(), 58); // Arial's Windows ascent and descent at a 64-pixel em
    EXPECT_EQ(font.Descent(), 14);
    EXPECT_EQ(font.GlyphFor('0').advance, 36); // digits: 1139 of 2048 units, in both weights
    EXPECT_EQ(font.GlyphFor('B').advance, 46); // bold: 1479 units; the regular weight's 1366 would give 43
}

namespace {

struct FontSetDeleter {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct ObjectSetDeleter {
    void operator()(FcObjectSet* objects) const { FcObjectSetDestroy(objects); }
};

// What body answers of the number's font in a child whose fontconfig knows only the fonts in folder/fonts, with
// the given rules: a child, whose fontconfig reads its file anew (the test's own may have been set up already).
std::string WithOnlyTheFontsIn(const nomer::test::ScratchFolder& folder, const std::string& rules,
                               const std::function<std::string(nomer::NumberFont&)>& body)
{
    nomer::test::WriteTextFile(folder / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" +
                                                          (folder / "fonts").string() + "</dir><cachedir>" +
                                                          (folder / "cache").string() + "</cachedir>" + rules +
                                                          "</fontconfig>\n");
    return RunInChild([&] {
        setenv("FONTCONFIG_FILE", (folder / "fonts.conf").c_str(), 1);
        FcInitReinitialize();
        nomer::NumberFont font;
        return body(font);
    });
}

struct Face {
    std::string family;
    std::string file;
};

// The upright bold faces of the families fontconfig legitimately gives for Arial that this system has installed.
std::vector<Face> InstalledArialFaces()
{
    std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_BOLD);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(FC_FAMILY, FC_FILE, nullptr));
    std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(nullptr, pattern.get(), objects.get()));
    std::vector<Face> faces;
    for (int index = 0; fonts != nullptr && index < fonts->nfont; ++index) {
        FcChar8* family = nullptr;
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[index], FC_FAMILY, 0, &family) != FcResultMatch ||
            FcPatternGetString(fonts->fonts[index], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        const std::string name = reinterpret_cast<const char*>(family);
        if (name == "Arial" || name == "Liberation Sans" || name == "Arimo")
            faces.push_back({name, reinterpret_cast<const char*>(file)});
    }
    return faces;
}

} // namespace

// Each such face, where it is the only one fontconfig has (with the system's own rules, its metric aliases among
// them), is what the number gets for "Arial" bold, with Arial's cells and advances.
TEST(NumberFont, EachFaceFontconfigGivesForArialHasArialsMetrics)
{
    const std::vector<Face> faces = InstalledArialFaces();
    if (faces.empty())
        GTEST_SKIP() << "none of Arial, Liberation Sans and Arimo is installed in bold";
    for (const Face& face : faces) {
        SCOPED_TRACE(face.family + " in " + face.file);
        nomer::test::ScratchFolder folder;
        std::filesystem::create_directories(folder / "fonts");
        std::filesystem::create_symlink(face.file, folder / "fonts" / std::filesystem::path(face.file).filename());
        const std::string answer = WithOnlyTheFontsIn(
            folder, "<include ignore_missing=\"yes\">/etc/fonts/conf.d</include>", [](nomer::NumberFont& font) {
                return font.Family() + ": em " + std::to_string(font.EmPixels()) + ", ascent " +
                       std::to_string(font.Ascent()) + ", descent " + std::to_string(font.Descent()) + ", '0' " +
                       std::to_string(font.GlyphFor('0').advance) + ", 'B' " +
                       std::to_string(font.GlyphFor('B').advance);
            });
        EXPECT_EQ(answer, face.family + ": em 64, ascent 58, descent 14, '0' 36, 'B' 46");
    }
}

namespace {

// A BDF face whose one 64-pixel strike holds 1-bit glyphs, 36 by 64 pixels: pixel (x, y) of a character is set
// where ((x / 4) + (y / 4) + character) is even. 'F' alone is 300 pixels square, more than any sane glyph.
constexpr int GlyphWidth = 36, GlyphRows = 64, HugeSide = 300;
bool PixelSet(char character, int x, int y)
{
    return (x / 4 + y / 4 + character) % 2 == 0;
}

std::string BitmapFace()
{
    const std::string characters = "0123456789ABCDEF";
    std::ostringstream bdf;
    bdf << "STARTFONT 2.1\nFONT -nomer-Bitmap Test-bold-r-normal--64-640-75-75-c-360-iso10646-1\n"
        << "SIZE 64 75 75\nFONTBOUNDINGBOX " << HugeSide << ' ' << HugeSide << " 0 -14\n"
        << "STARTPROPERTIES 7\nFAMILY_NAME \"Bitmap Test\"\nWEIGHT_NAME \"Bold\"\nPIXEL_SIZE 64\n"
        << "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n"
        << "FONT_ASCENT 50\nFONT_DESCENT 14\nENDPROPERTIES\nCHARS " << characters.size() << '\n';
    for (const char character : characters) {
        const int side = character == 'F' ? HugeSide : 0;
        const int width = side != 0 ? side : GlyphWidth, rows = side != 0 ? side : GlyphRows;
        bdf << "STARTCHAR c" << int(character) << "\nENCODING " << int(character) << "\nSWIDTH 562 0\nDWIDTH " << width
            << " 0\nBBX " << width << ' ' << rows << " 0 -14\nBITMAP\n";
        for (int y = 0; y < rows; ++y) {
            for (int byte = 0; byte < (width + 7) / 8; ++byte) {
                int bits = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int x = byte * 8 + bit;
                    if (x < width && PixelSet(character, x, y))
                        bits |= 0x80 >> bit;
                }
                bdf << "0123456789ABCDEF"[bits >> 4] << "0123456789ABCDEF"[bits & 15];
            }
            bdf << '\n';
        }
        bdf << "ENDCHAR\n";
    }
    bdf << "ENDFONT\n";
    return bdf.str();
}

} // namespace

// A user's fontconfig file may give "Arial" a bitmap face: its 1-bit glyphs are drawn as full coverage where a
// bit is set and none elsewhere, and a glyph too large to be one is refused with the font error the error box
// shows, not rendered and kept.
TEST(NumberFont, ABitmapFaceGivenForArialIsDrawnBitForBitAndAHugeGlyphIsRefused)
{
    nomer::test::ScratchFolder folder;
    nomer::test::WriteTextFile(folder / "fonts/bitmap.bdf", BitmapFace());
    const std::string rules =
        "<match target=\"pattern\"><test name=\"family\"><string>Arial</string></test>"
        "<edit name=\"family\" mode=\"assign\" binding=\"strong\"><string>Bitmap Test</string></edit></match>";
    const std::string answer = WithOnlyTheFontsIn(folder, rules, [](nomer::NumberFont& font) {
        if (font.Family() != "Bitmap Test")
            return "the face is " + font.Family();
        for (const char character : std::string("0123456789ABCDE")) {
            const nomer::Glyph& glyph = font.GlyphFor(character);
            if (glyph.width != GlyphWidth || glyph.rows != GlyphRows)
                return std::string("'") + character + "' is " + std::to_string(glyph.width) + " by " +
                       std::to_string(glyph.rows);
            for (int y = 0; y < GlyphRows; ++y)
                for (int x = 0; x < GlyphWidth; ++x)
                    if (glyph.coverage[static_cast<std::size_t>(y * GlyphWidth + x)] !=
                        (PixelSet(character, x, y) ? 255 : 0))
                        return std::string("'") + character + "' differs at " + std::to_string(x) + ", " +
                               std::to_string(y);
        }
        try {
            font.GlyphFor('F');
            return std::string("the huge glyph was drawn");
        } catch (const nomer::Error& error) {
            return std::string("refused: ") + error.what();
        }
    });
    EXPECT_EQ(answer, "refused: Cannot load the font \"Arial\" (bold)");
}
