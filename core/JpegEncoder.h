#pragma once

#include "core/NumberPicture.h"

#include <cstdint>
#include <vector>

namespace nomer {

using JpegStream = std::vector<std::uint8_t>;

// One complete baseline JPEG/JFIF stream of the picture: quality JpegQuality, floating-point DCT, 4:2:0, standard
// Huffman tables. Empty for a picture of width or height 0. A libjpeg error raises Error("JPEG error #N")
// with libjpeg's message code; lack of memory raises std::bad_alloc. The stream is complete on return: drawing
// on the picture afterwards does not change it.
JpegStream EncodeJpeg(const NumberPicture& picture);

} // namespace nomer
