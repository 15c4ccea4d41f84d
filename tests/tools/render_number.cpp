// Writes the number picture for a given text as a binary PPM: the core's drawing, which end-to-end tests compare
// the screen and the saved files with exactly. Without a text it writes the blank picture.
#include "tests/support/Pictures.h"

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
        const std::string text = argv[2] == std::string("-") ? std::string() : std::string(argv[2]);
        const double ratio = argc > 3 ? std::stod(argv[3]) : 1.0;
        nomer::test::WritePpm(argv[1], nomer::test::ReferencePicture(text, ratio));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
