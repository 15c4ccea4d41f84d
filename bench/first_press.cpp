// The first press in a fresh process, as the program meets it: the toolkit has already set up its fonts
// (the window's captions need them), ours are not loaded yet. Prints the time in microseconds.
#include "core/NumberFont.h"
#include "core/NumberPicture.h"
#include "core/SerialNumber.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <optional>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QFontMetrics(QFont()).height(); // the captions' fonts, as drawn before any press

    nomer::NumberPicture picture(385, 89);
    nomer::FillPicture(picture);
    const auto start = std::chrono::steady_clock::now();
    std::optional<nomer::NumberFont> font;
    const nomer::SerialText text = nomer::DriveCSerialText();
    nomer::FillPicture(picture);
    font.emplace();
    nomer::DrawNumber(picture, *font, text);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%.1f\n", std::chrono::duration<double, std::micro>(elapsed).count());
    return 0;
}
