// Writes the number picture for a given text as a binary PPM: the reference that end-to-end tests
// compare the screen and the saved files with. Without a text it writes the blank picture.
#include "core/NumberFont.h"
#include "core/NumberPicture.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: render_number OUTPUT.ppm TEXT|- [PIXEL-RATIO]\n");
        return 2;
    }
    try {
        const double ratio = argc > 3 ? std::stod(argv[3]) : 1.0;
        nomer::NumberPicture picture(static_cast<int>(385 * ratio + 0.5), static_cast<int>(89 * ratio + 0.5));
        nomer::FillPicture(picture);
        if (std::string(argv[2]) != "-") {
            nomer::NumberFont font(96.0 * ratio);
            nomer::DrawNumber(picture, font, argv[2], static_cast<int>(nomer::NumberTop * ratio + 0.5));
        }
        FILE* file = std::fopen(argv[1], "wb");
        if (file == nullptr)
            return 1;
        std::fprintf(file, "P6\n%d %d\n255\n", picture.Width(), picture.Height());
        std::fwrite(picture.Data(), 1, static_cast<std::size_t>(picture.Stride()) * picture.Height(), file);
        return std::fclose(file) == 0 ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
