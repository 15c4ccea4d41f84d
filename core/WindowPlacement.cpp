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

} // namespace nomer
