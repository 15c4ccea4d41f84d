// The first press in a fresh process, as the program meets it: the toolkit has already set up its fonts
// (the window's captions need them), ours are not loaded yet. Prints the time in microseconds.
#include "bench/PressAsTheWindow.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QFontMetrics(QFont()).height(); // the captions' fonts, as drawn before any press

    PressAsTheWindow window;
    window.area.Fill(); // FormCreate's blank picture
    const auto start = std::chrono::steady_clock::now();
    window.Press();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%.1f\n", std::chrono::duration<double, std::micro>(elapsed).count());
    return 0;
}
