// Draws a number with the Windows glyphs and writes the raster as a binary PPM and the core's JPEG of it,
// so a script can hold the JPEG against the Linux cjpeg's encoding of the same raster.
// Usage: encode_picture TEXT PPM JPG
#include "core/JpegEncoder.h"
#include "tests/support/Pictures.h"

#include <cstdio>
#include <exception>
#include <fstream>

int main(int argumentCount, char** arguments)
{
    if (argumentCount != 4) {
        std::fprintf(stderr, "usage: encode_picture TEXT PPM JPG\n");
        return 2;
    }
    try {
        const nomer::NumberPicture picture = nomer::test::ReferencePicture(arguments[1]);
        nomer::test::WritePpm(arguments[2], picture);
        const nomer::JpegStream stream = nomer::EncodeJpeg(picture);
        std::ofstream jpeg(arguments[3], std::ios::binary);
        jpeg.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
        return jpeg.flush() ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
