#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

// The application object: its error box shows every error that ends a handler, and the program runs on.
class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Runs one event handler; an error it raises goes to the error box.
    static void RunHandler(const std::function<void()>& handler);
    static void ShowException(const std::exception& error);
};

// The error box's text: the message, with a full stop added when its last character sorts after ".".
QString ErrorBoxText(const QString& message);
