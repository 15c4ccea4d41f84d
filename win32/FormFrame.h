#pragma once

#include "core/WindowPlacement.h"

#include <windows.h>

#include <optional>

// The frozen outer size, kept by the window's WM_GETMINMAXINFO; 0 means no limit.
struct SizeLimits {
    int maxWidth = 0, minWidth = 0, maxHeight = 0, minHeight = 0;
    // Puts the limits that are set into the system's answer.
    void Apply(MINMAXINFO& limits) const;
};

// The window as the fitting sees it: the real outer size from GetWindowRect, the client size from
// GetClientRect, each step through SetWindowPos; the limits go to the window's SizeLimits. A new position is
// gathered and made in one move by Place().
class FormFrame final : public nomer::PlacedWindow {
public:
    FormFrame(HWND window, SizeLimits& limits) : window_(window), limits_(limits) {}
    int Width() const override { return Outer().right - Outer().left; }
    int Height() const override { return Outer().bottom - Outer().top; }
    int ClientWidth() const override { return Client().right; }
    int ClientHeight() const override { return Client().bottom; }
    void SetWidth(int width) override { Resize(width, Height()); }
    void SetHeight(int height) override { Resize(Width(), height); }
    void SetMaxHeight(int height) override { limits_.maxHeight = height; }
    void SetMinHeight(int height) override { limits_.minHeight = height; }
    void SetMaxWidth(int width) override { limits_.maxWidth = width; }
    void SetMinWidth(int width) override { limits_.minWidth = width; }
    void SetLeft(int left) override { Position().x = left; }
    void SetTop(int top) override { Position().y = top; }
    // Moves the window to the position set since the last move, if one was.
    void Place();

private:
    RECT Outer() const;
    RECT Client() const;
    void Resize(int width, int height);
    POINT& Position();

    HWND window_;
    SizeLimits& limits_;
    std::optional<POINT> position_;
};
