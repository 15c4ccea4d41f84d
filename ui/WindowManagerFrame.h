#pragma once

#include <QMargins>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// The frame the window manager puts around a top-level window, in the screen's device pixels, so that the
// window can be fitted and centred by its real outer size. Where no window manager offers to answer, nothing
// is asked or waited for.
class WindowManagerFrame {
public:
    explicit WindowManagerFrame(QWidget& window);
    ~WindowManagerFrame();
    WindowManagerFrame(const WindowManagerFrame&) = delete;
    WindowManagerFrame& operator=(const WindowManagerFrame&) = delete;

    // The frame as the window manager answers for it now, before the window appears. None where it does not
    // answer in time, answers no frame at all (not yet known: mutter 48) or a frame that does not fit on the
    // screen. All asks share one time limit, counted from the first: a window manager slow to answer delays the
    // start by no more than that in all.
    std::optional<QMargins> Margins();

    // Where Margins() gave none (KWin neither offers nor answers the request; mutter 48 answers it with no
    // frame): calls late, once, with the frame the window manager states after the window appears, as soon as
    // the window is where the program has put it by this call (KWin states the frame before it places the
    // window; a window moved elsewhere is left there). Where Margins() gave a frame, nothing more is heard.
    void OnLateFrame(std::function<void(QMargins)> late);

private:
    class Asking;
    std::unique_ptr<Asking> asking_; // none where the window is not on X11
};
