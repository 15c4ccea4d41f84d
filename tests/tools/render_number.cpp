// Writes the number picture for a given text as a binary PPM: the reference that end-to-end tests
// compare the screen and the saved files with. Without a text it writes the blank picture.
// "render_number --form [PIXEL-RATIO]" prints the form's numbers as shell variables, so that scripts don't repeat them.
#include "tests/support/FormVariables.h"
#include "tests/support/Pictures.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    if ((argc == 2 || argc == 3) && std::string(argv[1]) == "--form") {
        std::fputs(nomer::test::FormVariables(argc == 3 ? std::stod(argv[2]) : 1.0).c_str(), stdout);
        return 0;
    }
    if (argc < 3) {
        std::fprintf(
            stderr,
            "usage: render_number OUTPUT.ppm TEXT|- [PIXEL-RATIO]\n       render_number --form [PIXEL-RATIO]\n");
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
