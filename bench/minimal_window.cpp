// The floor for start-up: the least a Qt Widgets program of the same size and content can do, a blue label
// and two buttons in a window centred as ours is.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QString::fromUtf8("ОПРЕДЕЛЕНИЕ СЕРИЙНОГО НОМЕРА ДИСКА C:\\"));
    window.setFixedSize(401, 169);
    QLabel picture(&window);
    picture.setGeometry(8, 8, 385, 89);
    picture.setAutoFillBackground(true);
    QPalette palette = picture.palette();
    palette.setColor(QPalette::Window, QColor(48, 128, 255));
    picture.setPalette(palette);
    QPushButton first(QString::fromUtf8("ОПРЕДЕЛИТЬ НОМЕР ДИСКА C:\\"), &window);
    first.setGeometry(8, 104, 385, 25);
    QPushButton second(QString::fromUtf8("СОХРАНИТЬ НОМЕР, КАК ФАЙЛ  NOMER_C.JPG"), &window);
    second.setGeometry(8, 136, 385, 25);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    window.move((screen.width() - 401) / 2, (screen.height() - 169 - 28) / 2);
    window.show();
    return application.exec();
}
