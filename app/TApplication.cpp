#include "app/TApplication.h"

#include <QIcon>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    Q_INIT_RESOURCE(nomer);
    setWindowIcon(QIcon(QStringLiteral(":/nomer.xpm")));
}
