#include "app/TApplication.h"

#include <QIcon>
#include <QPixmap>

namespace {
namespace art {
// The icon's 32 x 32 art, compiled in: a pixmap made from it is read by Qt's own XPM reader, where an icon
// file would first load the icon engine and image-format plugins to find one that reads it.
#include "resources/nomer.xpm"
} // namespace art
} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setWindowIcon(QIcon(QPixmap(art::nomer)));
}
