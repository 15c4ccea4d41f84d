#pragma once

#include "core/WindowPlacement.h"
#include "ui/WindowManagerFrame.h"

#include <QMargins>
#include <QPoint>
#include <QWidget>

#include <optional>

// The window as the fitting sees it, in Qt's device-independent pixels, the unit of the form's design (and of
// the reserve at the screen's bottom). Qt sizes the client area; the frame around it is the window manager's,
// stated in the screen's device pixels. None known: the outer size is the client size.
class FormFrame final : public nomer::PlacedWindow {
public:
    // The frame asked of the window manager, before the window appears.
    explicit FormFrame(QWidget& window);

    int Width() const override { return window_.width() + FrameWidth(); }
    int Height() const override { return window_.height() + FrameHeight(); }
    int ClientWidth() const override { return window_.width(); }
    int ClientHeight() const override { return window_.height(); }
    void SetWidth(int width) override { window_.resize(width - FrameWidth(), window_.height()); }
    void SetHeight(int height) override { window_.resize(window_.width(), height - FrameHeight()); }
    // Qt's limits apply to the client area: the frame is taken off so that the outer size is what stays fixed.
    void SetMaxHeight(int height) override { window_.setMaximumHeight(height - FrameHeight()); }
    void SetMinHeight(int height) override { window_.setMinimumHeight(height - FrameHeight()); }
    void SetMaxWidth(int width) override { window_.setMaximumWidth(width - FrameWidth()); }
    void SetMinWidth(int width) override { window_.setMinimumWidth(width - FrameWidth()); }
    // Left and Top are the frame's top-left corner. Both are kept until the window moves, so that it moves once.
    void SetLeft(int left) override { corner_.setX(left); }
    void SetTop(int top) override { corner_.setY(top); }

    // Centred on the primary screen by the outer size, in one move, once its size is frozen; where the window
    // manager tells its frame only after the window appears, centred again by that frame then, once.
    void Centre();

private:
    // A newer statement of the frame replaces it; without one the first holds.
    void Take(std::optional<QMargins> deviceFrame);
    void MoveToCentre();
    QMargins Frame() const { return frame_.value_or(QMargins()); }
    int FrameWidth() const { return Frame().left() + Frame().right(); }
    int FrameHeight() const { return Frame().top() + Frame().bottom(); }

    QWidget& window_;
    WindowManagerFrame windowManager_;
    std::optional<QMargins> frame_;
    QPoint corner_;
};
