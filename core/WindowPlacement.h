#pragma once

// Fitting the main window around its controls, freezing its size and centring it, written against a
// small interface so that the same steps run on the real window and on a test double with any frame.

#include <cstdint>
#include <optional>

namespace nomer {

inline constexpr int FitStepLimit = 101;   // one-pixel steps any single fitting loop takes at most
inline constexpr int VerticalReserve = 28; // taken off the screen height before centring vertically

// A top-level window as the fitting sees it: outer size (frame included), client size, limits, position.
class PlacedWindow {
public:
    virtual ~PlacedWindow() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
    virtual void SetMaxHeight(int height) = 0;
    virtual void SetMinHeight(int height) = 0;
    virtual void SetMaxWidth(int width) = 0;
    virtual void SetMinWidth(int width) = 0;
    virtual void SetLeft(int left) = 0;
    virtual void SetTop(int top) = 0;
};

// Steps the outer size one pixel at a time, reading the client size back after each step, until the client
// area is targetWidth x targetHeight or each loop has taken FitStepLimit steps.
void FitClientArea(PlacedWindow& window, int targetWidth, int targetHeight);
// From now on the outer size cannot change.
void FreezeWindowSize(PlacedWindow& window);
void CenterOnScreen(PlacedWindow& window, int screenWidth, int screenHeight);

// The frame a window manager puts around the client area: how wide it is on each side.
struct FrameMargins {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// A frame as a window manager states it, each side an unsigned 32-bit number (a negative one arrives as a huge
// one). Taken only where the frame fits on the screen across and down; anything else tells nothing about the
// frame, so that no answer can push the window off the screen or overflow a size.
std::optional<FrameMargins> FrameOnScreen(std::uint32_t left, std::uint32_t right, std::uint32_t top,
                                          std::uint32_t bottom, int screenWidth, int screenHeight);

} // namespace nomer
