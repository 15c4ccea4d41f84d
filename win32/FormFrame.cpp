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
    // The fitting's one-pixel steps go without WM_WINDOWPOSCHANGING: its default handling asks the window for
    // its limits (WM_GETMINMAXINFO) and the system for its metrics again on every step, which under Wine is
    // most of the cost of start-up. Nothing is limited while the window is being fitted (the limits come with
    // the freeze, after the fitting), so every step lands exactly where it would otherwise.
    SetWindowPos(window_, nullptr, 0, 0, width, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
}

POINT& FormFrame::Position()
{
    if (!position_) {
        const RECT outer = Outer();
        position_ = POINT{outer.left, outer.top};
    }
    return *position_;
}

void FormFrame::Place()
{
    if (position_)
        SetWindowPos(window_, nullptr, position_->x, position_->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    position_.reset();
}
