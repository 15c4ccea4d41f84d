/*
 * Loads the default window icon and catches handlers' exceptions before they unwind into Qt's
 * event loop.
 */
#include "app/TApplication.h"

#include "ui/ErrorBox.h"

#include <QIcon>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    Q_INIT_RESOURCE(nomer);
    setWindowIcon(QIcon(QStringLiteral(":/nomer.xpm")));
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowErrorBox(std::current_exception());
        // The failed event counts as not handled.
        return false;
    }
}
