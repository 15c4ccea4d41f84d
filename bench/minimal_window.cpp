// The floor for start-up: the least a Qt Widgets program of the same size and content can do, a blue label
// and two buttons in a window centred as ours is.
#include "core/FormDescription.h"
#include "core/WindowPlacement.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

QRect Geometry(const nomer::Control& control)
{
    return QRect(control.bounds.left, control.bounds.top, control.bounds.width, control.bounds.height);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace nomer::Form;
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QString::fromUtf8(Window.caption));
    window.setFixedSize(ClientWidth, ClientHeight);
    QLabel picture(&window);
    picture.setGeometry(Geometry(Image1));
    picture.setAutoFillBackground(true);
    QPalette palette = picture.palette();
    palette.setColor(QPalette::Window, QColor(nomer::FillColor.red, nomer::FillColor.green, nomer::FillColor.blue));
    picture.setPalette(palette);
    QPushButton first(QString::fromUtf8(Button1.caption), &window);
    first.setGeometry(Geometry(Button1));
    QPushButton second(QString::fromUtf8(Button2.caption), &window);
    second.setGeometry(Geometry(Button2));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    window.move((screen.width() - ClientWidth) / 2, (screen.height() - ClientHeight - nomer::VerticalReserve) / 2);
    window.show();
    return application.exec();
}
