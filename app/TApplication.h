#pragma once

#include <QApplication>

// The application object: an error that escapes any event handler reaches the error box, and the program
// runs on.
class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
