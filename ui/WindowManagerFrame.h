#pragma once

#include <QMargins>

#include <QPoint>

#include <functional>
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

    // The frame as the window manager states it now. None where it does not answer in time, states no frame at
    // all (not yet known: mutter 48) or a frame that does not fit on the screen. All asks share one time limit,
    // counted from the first: a window manager slow to answer delays the start by no more than that in all.
    std::optional<QMargins> Ask();

    // The frame and where the client area is, both in the screen's device pixels (none while the window is not
    // yet viewable); returns whether the frame was taken.
    using FrameStated = std::function<bool(QMargins frame, std::optional<QPoint> client)>;
    // Where no frame was known before the window appeared (KWin neither offers nor answers the request; mutter
    // 48 answers it with no frame): calls stated with the latest frame on the screen, not empty, that the window
    // manager states from now on, again at each move of the window, until it takes one.
    void HearFrameOnce(FrameStated stated);

private:
    class Asking;
    std::unique_ptr<Asking> asking_; // none where the window is not on X11
};
