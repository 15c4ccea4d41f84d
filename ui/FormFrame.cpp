#include "ui/FormFrame.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

FormFrame::FormFrame(QWidget& window, std::optional<QMargins> deviceFrame) : window_(window)
{
    Update(deviceFrame);
    corner_ = FrameCorner();
}

void FormFrame::Update(std::optional<QMargins> deviceFrame)
{
    if (!deviceFrame)
        return;
    const double ratio = window_.devicePixelRatioF();
    const auto logical = [ratio](int pixels) { return qRound(pixels / ratio); };
    frame_ = QMargins(logical(deviceFrame->left()), logical(deviceFrame->top()), logical(deviceFrame->right()),
                      logical(deviceFrame->bottom()));
}

QPoint FormFrame::Centre()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    nomer::CenterOnScreen(*this, screen.width(), screen.height());
    MoveFrame(corner_);
    return corner_;
}

void FormFrame::MoveFrame(QPoint corner)
{
    if (Frame().isNull()) {
        // No frame known: Qt asks the window manager to put whatever frame it adds at this corner.
        window_.move(corner);
        return;
    }
    // The frame known: the client area is placed inside it, where the window manager will leave it.
    window_.setGeometry(QRect(corner + QPoint(Frame().left(), Frame().top()), window_.size()));
}

bool CentreByLateFrame(QWidget& window, QPoint placed, QMargins frame, std::optional<QPoint> client)
{
    const double ratio = window.devicePixelRatioF();
    const QPoint corner(qRound(placed.x() * ratio), qRound(placed.y() * ratio));
    // Put there, the client area stays at the corner, or the window manager's frame takes it. A window not yet
    // viewable has not been moved.
    if (client && *client != corner && *client != corner + QPoint(frame.left(), frame.top()))
        return false;
    FormFrame(window, frame).Centre();
    return true;
}
