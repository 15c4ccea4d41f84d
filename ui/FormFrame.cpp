#include "ui/FormFrame.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

FormFrame::FormFrame(QWidget& window) : window_(window), windowManager_(window)
{
    Take(windowManager_.Margins());
}

void FormFrame::Take(std::optional<QMargins> deviceFrame)
{
    if (!deviceFrame)
        return;
    const double ratio = window_.devicePixelRatioF();
    const auto logical = [ratio](int pixels) { return qRound(pixels / ratio); };
    frame_ = QMargins(logical(deviceFrame->left()), logical(deviceFrame->top()), logical(deviceFrame->right()),
                      logical(deviceFrame->bottom()));
}

void FormFrame::Centre()
{
    // The frame can change with the window's properties: a window that can't be resized has no resize handle.
    // A window manager that did not answer before is not asked again.
    if (frame_)
        Take(windowManager_.Margins());
    MoveToCentre();
    windowManager_.OnLateFrame([this](QMargins frame) {
        Take(frame);
        MoveToCentre();
    });
}

void FormFrame::MoveToCentre()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    nomer::CenterOnScreen(*this, screen.width(), screen.height());
    if (Frame().isNull()) {
        // No frame known: Qt asks the window manager to put whatever frame it adds at this corner.
        window_.move(corner_);
        return;
    }
    // The frame known: the client area is placed inside it, where the window manager will leave it.
    window_.setGeometry(QRect(corner_ + QPoint(Frame().left(), Frame().top()), window_.size()));
}
