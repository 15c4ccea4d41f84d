// Draws a number with the Windows glyphs and writes the raster as a binary PPM and the core's JPEG of it,
// so a script can hold the JPEG against the Linux cjpeg's encoding of the same raster.
// Usage: encode_picture TEXT PPM JPG
#include "core/JpegEncoder.h"
#include "core/NumberFont.h"
#include "core/NumberPicture.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

int main(int argumentCount, char** arguments)
{
    if (argumentCount != 4) {
        std::fprintf(stderr, "usage: encode_picture TEXT PPM JPG\n");
        return 2;
    }
    try {
        nomer::NumberPicture picture(385, 89);
        nomer::FillPicture(picture);
        nomer::NumberFont font;
        nomer::DrawNumber(picture, font, arguments[1]);

        std::ofstream ppm(arguments[2], std::ios::binary);
        ppm << "P6\n" << picture.Width() << ' ' << picture.Height() << "\n255\n";
        ppm.write(reinterpret_cast<const char*>(picture.Data()), picture.Stride() * picture.Height());
        const nomer::JpegStream stream = nomer::EncodeJpeg(picture);
        std::ofstream jpeg(arguments[3], std::ios::binary);
        jpeg.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
        return ppm && jpeg ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
