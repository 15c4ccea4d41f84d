// Start-up to the first painted frame: starts a program again and again on the X display and watches one
// pixel where its centred window shows the blue picture, until that pixel turns blue. The floor and the
// program take turns, run by run, so that both meet the same machine; the medians of time and peak memory
// are reported with their ratio and difference. The harness stays connected throughout, so the X server does
// not reset between the programs it starts.
//
// usage: bench_startup RUNS FLOOR PROGRAM
#include "core/FormDescription.h"
#include "core/WindowPlacement.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr unsigned long kFillColor = nomer::FillColor.Rgb();

unsigned long PixelAt(Display* display, int x, int y)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

template <typename T>
T Median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Runs {
    std::vector<double> milliseconds;
    std::vector<long> peakKibibytes;
};

// One start: the time until the pixel turns blue, and the peak memory the program had reached by then.
bool Start(Display* display, int x, int y, const char* program, Runs& runs)
{
    while (PixelAt(display, x, y) == kFillColor) // the last run's window is still on screen
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    bool painted = false;
    while (!painted && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        painted = PixelAt(display, x, y) == kFillColor;
        if (!painted)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    kill(child, SIGKILL);
    rusage usage{};
    int status = 0;
    wait4(child, &status, 0, &usage);
    if (!painted) {
        std::fprintf(stderr, "%s painted nothing at %d,%d\n", program, x, y);
        return false;
    }
    runs.milliseconds.push_back(std::chrono::duration<double, std::milli>(elapsed).count());
    runs.peakKibibytes.push_back(usage.ru_maxrss);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_startup RUNS FLOOR PROGRAM\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    // The middle of the picture area of the fitted window centred as the program centres it (no frame on the
    // bare X server the benchmark runs on).
    using namespace nomer::Form;
    const int x = (DisplayWidth(display, screen) - ClientWidth) / 2 + Image1.bounds.CenterX();
    const int y =
        (DisplayHeight(display, screen) - ClientHeight - nomer::VerticalReserve) / 2 + Image1.bounds.CenterY();
    Runs floor, program;
    for (int run = std::atoi(argv[1]); run > 0; --run)
        if (!Start(display, x, y, argv[2], floor) || !Start(display, x, y, argv[3], program))
            return 1;
    const double floorTime = Median(floor.milliseconds), programTime = Median(program.milliseconds);
    const long floorPeak = Median(floor.peakKibibytes), programPeak = Median(program.peakKibibytes);
    std::printf("start-up to first paint: %.1f ms, floor %.1f ms, ratio %.3f\n", programTime, floorTime,
                programTime / floorTime);
    std::printf("peak memory: %ld KiB, floor %ld KiB, difference %+.2f MiB\n", programPeak, floorPeak,
                static_cast<double>(programPeak - floorPeak) / 1024.0);
    XCloseDisplay(display);
    return 0;
}
