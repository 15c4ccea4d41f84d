// Build-time helper: writes the icon as a PNG of the given size for desktop icon themes, enlarged by nearest
// neighbour so that the designed pixels stay sharp squares.
#include <QImage>

#include <string>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const QImage art(QString::fromLocal8Bit(argv[1]));
    const int size = std::stoi(argv[3]);
    if (art.isNull() || size <= 0)
        return 1;
    const QImage icon = art.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return icon.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
