#pragma once

// The pictures tests compare the program's output with: drawn by the core exactly as the window draws them.

#include "core/NumberPicture.h"

#include <filesystem>
#include <string_view>

namespace nomer::test {

// The picture area as designed, in pixels at 96 pixels per inch.
inline constexpr int DesignedPictureWidth = Form::Image1.bounds.width;
inline constexpr int DesignedPictureHeight = Form::Image1.bounds.height;

// The designed picture at a pixel ratio, filled, with text drawn on it unless text is empty.
NumberPicture ReferencePicture(std::string_view text = {}, double pixelRatio = 1.0);

bool SamePixels(const NumberPicture& a, const NumberPicture& b);

// The picture as a binary PPM, the input format of libjpeg's own cjpeg.
void WritePpm(const std::filesystem::path& path, const NumberPicture& picture);

} // namespace nomer::test
