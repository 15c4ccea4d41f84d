#pragma once

#include <QApplication>

// The application object, with the program's icon. Errors never reach it: each event handler hands its own to
// the error box (ui/ErrorBox.h), as nothing may unwind through Qt's event dispatch.
class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);
};
