// Where the program is built without xcb, no window manager is asked: the outer size is taken to be the client
// size, as with a window manager that offers no answer.
#include "ui/WindowManagerFrame.h"

class WindowManagerFrame::Asking {};

WindowManagerFrame::WindowManagerFrame(QWidget&)
{
}

WindowManagerFrame::~WindowManagerFrame() = default;

std::optional<QMargins> WindowManagerFrame::Margins()
{
    return std::nullopt;
}

void WindowManagerFrame::OnLateFrame(std::function<void(QMargins)>)
{
}
