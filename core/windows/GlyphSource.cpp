// The number's glyphs from GDI: NumberFontFace bold as Windows maps it, 8-bit coverage from GetGlyphOutlineW.
#include "core/GlyphSource.h"
#include "core/windows/WinHandles.h"
#include "core/windows/WinText.h"

#include <algorithm>

namespace nomer {

namespace {

// GGO_GRAY8_BITMAP gives 65 levels, 0 to 64.
constexpr unsigned GrayLevels = 64;

class GdiGlyphSource final : public GlyphSource {
public:
    explicit GdiGlyphSource(int emPixels)
        : font_(CreateFontW(-emPixels, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS,
                            CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS,
                            Utf16FromUtf8(NumberFontFace).c_str())),
          context_(CreateCompatibleDC(nullptr))
    {
        if (!context_ || !font_ || SelectObject(context_.get(), font_.get()) == nullptr)
            throw FontError();
        // The context is ours alone: the font stays selected for its whole life.
        TEXTMETRICW metrics{};
        if (!GetTextMetricsW(context_.get(), &metrics))
            throw FontError();
        ascent_ = metrics.tmAscent;
        descent_ = metrics.tmDescent;
    }

    int Ascent() const override { return ascent_; }
    int Descent() const override { return descent_; }
    std::string Family() const override
    {
        wchar_t face[LF_FACESIZE] = {};
        // Zeroed, and GetTextFaceW writes at most LF_FACESIZE characters with the terminator: always terminated.
        GetTextFaceW(context_.get(), LF_FACESIZE, face);
        return Utf8FromUtf16(face);
    }

    Glyph Render(char character) override
    {
        // Going through unsigned char prevents sign extension: a char holding 0xE9 must ask for
        // 0xE9, not 0xFFFFFFE9.
        const UINT code = static_cast<unsigned char>(character);
        // FIXED stores the fraction before the integer, so {0, 1} is 1.0.
        const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
        GLYPHMETRICS metrics{};
        // With no buffer the call returns the bytes needed and already fills the metrics, which is
        // enough for a blank glyph's advance.
        const DWORD size = GetGlyphOutlineW(context_.get(), code, GGO_GRAY8_BITMAP, &metrics, 0, nullptr, &identity);
        if (size == GDI_ERROR)
            throw FontError();
        Glyph glyph;
        glyph.advance = metrics.gmCellIncX;
        if (size == 0) // a blank glyph: an advance and no ink
            return glyph;
        std::vector<std::uint8_t> bits(size);
        if (GetGlyphOutlineW(context_.get(), code, GGO_GRAY8_BITMAP, &metrics, size, bits.data(), &identity) ==
            GDI_ERROR)
            throw FontError();
        glyph.left = metrics.gmptGlyphOrigin.x;
        glyph.top = metrics.gmptGlyphOrigin.y;
        glyph.width = static_cast<int>(metrics.gmBlackBoxX);
        glyph.rows = static_cast<int>(metrics.gmBlackBoxY);
        // A width of 5 gives a pitch of 8; the three padding bytes are left out of coverage, whose
        // rows are packed.
        const std::size_t pitch = (metrics.gmBlackBoxX + 3u) & ~3u; // rows are DWORD-aligned
        glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.rows);
        for (int row = 0; row < glyph.rows; ++row)
            for (int column = 0; column < glyph.width; ++column) {
                const unsigned level = std::min<unsigned>(bits[row * pitch + column], GrayLevels);
                // Adding half the divisor rounds to nearest: level 32 gives 8192 / 64 = 128, and
                // level 64 gives 255.
                glyph.coverage[static_cast<std::size_t>(row) * glyph.width + column] =
                    static_cast<std::uint8_t>((level * 255u + GrayLevels / 2) / GrayLevels);
            }
        return glyph;
    }

private:
    // Declared in this order so that the context, which holds the font selected, goes first.
    UniqueFont font_;
    UniqueMemoryDeviceContext context_;
    int ascent_ = 0;
    int descent_ = 0;
};

} // namespace

std::unique_ptr<GlyphSource> OpenNumberFace(int emPixels)
{
    return std::make_unique<GdiGlyphSource>(emPixels);
}

} // namespace nomer
