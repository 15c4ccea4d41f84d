// Draws a number with the Windows glyphs, as the window draws it at a screen resolution (96 pixels per inch
// unless given), and writes the raster as a binary PPM and the core's JPEG of it, so a script can hold the
// picture on screen and the JPEG against it. Prints the number's em in pixels.
// Usage: encode_picture TEXT PPM JPG [PIXELS_PER_INCH]
#include "core/JpegEncoder.h"
#include "core/NumberFont.h"
#include "tests/support/Pictures.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

int main(int argumentCount, char** arguments)
{
    if (argumentCount != 4 && argumentCount != 5) {
        std::fprintf(stderr, "usage: encode_picture TEXT PPM JPG [PIXELS_PER_INCH]\n");
        return 2;
    }
    try {
        const double pixelsPerInch = argumentCount == 5 ? std::stod(arguments[4]) : nomer::DesignPixelsPerInch;
        const double pixelRatio = pixelsPerInch / nomer::DesignPixelsPerInch;
        const nomer::NumberPicture picture = nomer::test::ReferencePicture(arguments[1], pixelRatio);
        nomer::test::WritePpm(arguments[2], picture);
        const nomer::JpegStream stream = nomer::EncodeJpeg(picture);
        std::ofstream jpeg(arguments[3], std::ios::binary);
        jpeg.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
        std::printf("em=%d\n", nomer::NumberFont(pixelsPerInch).EmPixels());
        return jpeg.flush() ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
