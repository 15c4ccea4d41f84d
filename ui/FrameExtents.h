#pragma once

#include <QMargins>

#include <memory>
#include <optional>

class QWidget;

// The frame the window manager will put around a top-level window, asked of it before the window appears, so
// that the window can be fitted and centred by its real outer size. Where no window manager offers to answer,
// nothing is asked or waited for.
class WindowManagerFrame {
public:
    explicit WindowManagerFrame(QWidget& window);
    ~WindowManagerFrame();
    WindowManagerFrame(const WindowManagerFrame&) = delete;
    WindowManagerFrame& operator=(const WindowManagerFrame&) = delete;

    // The frame as the window manager states it now. None where it does not answer in time or states a frame
    // that does not fit on the screen. All asks share one time limit, counted from the first: a window manager
    // slow to answer delays the start by no more than that in all.
    std::optional<QMargins> Ask();

private:
    class Asking;
    std::unique_ptr<Asking> asking_; // none where no window manager is asked
};
