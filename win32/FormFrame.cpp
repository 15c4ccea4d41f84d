#include "win32/FormFrame.h"

void SizeLimits::Apply(MINMAXINFO& limits) const
{
    if (minWidth > 0)
        limits.ptMinTrackSize.x = minWidth;
    if (minHeight > 0)
        limits.ptMinTrackSize.y = minHeight;
    if (maxWidth > 0)
        limits.ptMaxTrackSize.x = limits.ptMaxSize.x = maxWidth;
    if (maxHeight > 0)
        limits.ptMaxTrackSize.y = limits.ptMaxSize.y = maxHeight;
}

RECT FormFrame::Outer() const
{
    RECT rect{};
    GetWindowRect(window_, &rect);
    return rect;
}

RECT FormFrame::Client() const
{
    RECT rect{};
    GetClientRect(window_, &rect);
    return rect;
}

void FormFrame::Resize(int width, int height)
{
    SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormFrame::Move(int left, int top)
{
    SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
