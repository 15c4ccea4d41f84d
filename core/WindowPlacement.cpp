#include "core/WindowPlacement.h"

namespace nomer {

namespace {

// One fitting loop: while the client size is on the wrong side of its target, one more one-pixel step.
template <typename Condition, typename Change>
void StepWhile(Condition beyondTarget, Change step)
{
    for (int steps = 0; steps < FitStepLimit && beyondTarget(); ++steps)
        step();
}

} // namespace

void FitClientArea(PlacedWindow& window, int targetWidth, int targetHeight)
{
    // Down first, then up: the second loop steps back where the first has overshot.
    StepWhile([&] { return window.ClientHeight() > targetHeight; }, [&] { window.SetHeight(window.Height() - 1); });
    StepWhile([&] { return window.ClientHeight() < targetHeight; }, [&] { window.SetHeight(window.Height() + 1); });
    StepWhile([&] { return window.ClientWidth() > targetWidth; }, [&] { window.SetWidth(window.Width() - 1); });
    StepWhile([&] { return window.ClientWidth() < targetWidth; }, [&] { window.SetWidth(window.Width() + 1); });
}

void FreezeWindowSize(PlacedWindow& window)
{
    window.SetMaxHeight(window.Height());
    window.SetMinHeight(window.Height());
    window.SetMaxWidth(window.Width());
    window.SetMinWidth(window.Width());
}

void CenterOnScreen(PlacedWindow& window, int screenWidth, int screenHeight)
{
    // Integer division truncates toward zero, also for a window larger than the screen.
    window.SetLeft((screenWidth - window.Width()) / 2);
    window.SetTop((screenHeight - window.Height() - VerticalReserve) / 2);
}

std::optional<FrameMargins> FrameOnScreen(std::uint32_t left, std::uint32_t right, std::uint32_t top,
                                          std::uint32_t bottom, int screenWidth, int screenHeight)
{
    // Summed in 64 bits: two sides near 2^32 would wrap around in 32.
    const auto fits = [](std::uint32_t first, std::uint32_t second, int screenSize) {
        return screenSize >= 0 && std::uint64_t{first} + second <= static_cast<std::uint64_t>(screenSize);
    };
    if (!fits(left, right, screenWidth) || !fits(top, bottom, screenHeight))
        return std::nullopt;
    return FrameMargins{static_cast<int>(left), static_cast<int>(right), static_cast<int>(top),
                        static_cast<int>(bottom)};
}

} // namespace nomer
