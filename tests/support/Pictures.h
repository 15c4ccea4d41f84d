#pragma once

// The pictures tests compare the program's output with: drawn by the core exactly as the window draws them, and
// the designed picture written out here, apart from the core, so that a wrong constant or a wrong drawing in the
// core fails the tests that check against it.

#include "core/NumberPicture.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace nomer::test {

// The picture as designed, in pixels at 96 pixels per inch.
inline constexpr int DesignedPictureWidth = 385;
inline constexpr int DesignedPictureHeight = 89;
inline constexpr Color DesignedFillColor{48, 128, 255};
inline constexpr Color DesignedNumberColor{0, 0, 128}; // navy
// From the picture's top edge to the top of the number's character cells.
inline constexpr int DesignedNumberTop = 8;
// Arial bold at 48 points and 96 pixels per inch: a 64-pixel em. Its figures in units of its 2048-unit em, the
// same in its metric twins (Liberation Sans, Arimo): the Windows ascent and descent, which make the cell, and a
// digit's and a capital's height above the baseline.
inline constexpr int DesignedEmPixels = 64;
inline constexpr int ArialUnitsPerEm = 2048;
inline constexpr int ArialAscentUnits = 1854;
inline constexpr int ArialDescentUnits = 434;
inline constexpr int ArialFigureHeightUnits = 1466;

// A length in Arial's units at a pixel ratio, in pixels rounded to the nearest.
int ArialPixels(int units, double pixelRatio = 1.0);
// The width of the text's cells: each character's advance in Arial bold, rounded, side by side.
int DesignedTextWidth(std::string_view text, double pixelRatio = 1.0);

// Empty when the picture is the designed one at the pixel ratio, showing text (blank when text is empty) as far
// as any face metric-compatible with Arial draws it: its size, its colours, and where its ink lies (the cells
// centred by their width, their top NumberTop down, the figures' height above the baseline, within two pixels
// per designed pixel for the glyphs' outlines). Otherwise what differs.
std::string DesignedLayoutFault(const NumberPicture& picture, std::string_view text, double pixelRatio = 1.0);

// The face the committed reference pictures were drawn with (tests/reference/README.md).
inline constexpr char ReferenceFace[] = "Liberation Sans";

// Empty when the picture is the reference picture but for the anti-aliased edges of glyphs a Liberation Sans or
// FreeType of another release renders a little differently. Otherwise what differs. The ink of a pixel is how far
// its green lies from the fill's toward the number's; the two may differ by more than a quarter in at most 2% of
// the reference's inked pixels, and the total ink by at most 3%.
std::string ReferenceFault(const NumberPicture& picture, const NumberPicture& reference);

// The designed picture at a pixel ratio, filled, with text drawn on it unless text is empty, by the core.
NumberPicture ReferencePicture(std::string_view text = {}, double pixelRatio = 1.0);

bool SamePixels(const NumberPicture& a, const NumberPicture& b);

// The picture as a binary PPM, the input format of libjpeg's own cjpeg.
void WritePpm(const std::filesystem::path& path, const NumberPicture& picture);

} // namespace nomer::test
