// Where the program is built without xcb, no window manager is asked: the outer size is taken to be the client
// size until the window is shown, as with a window manager that offers no answer.
#include "ui/WindowManagerFrame.h"

class WindowManagerFrame::Asking {};

WindowManagerFrame::WindowManagerFrame(QWidget&)
{
}

WindowManagerFrame::~WindowManagerFrame() = default;

std::optional<QMargins> WindowManagerFrame::Ask()
{
    return std::nullopt;
}

void WindowManagerFrame::HearFrameOnce(FrameStated)
{
}
