#include "app/TApplication.h"
#include "ui/ErrorBox.h"
#include "ui/Unit1.h"

#include "core/DeferredSignals.h"

#include <QByteArray>
#include <QList>
#include <QSocketNotifier>
#include <QString>
#include <QtGlobal>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

namespace {

// What Qt says while it opens the display: kept until it is known whether the display opened. The context's
// texts are the literals and category names Qt logs with, which outlive the program's start.
struct OpeningMessage {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};
// Qt's message handler is a plain function, so what it keeps lives here, for the moment of the opening only.
QList<OpeningMessage>& OpeningMessages()
{
    static QList<OpeningMessage> messages;
    return messages;
}

// Qt ends the process (abort, status 134) when no platform can open a display, after several lines that
// suggest reinstalling. A display named but not answering is the user's situation, not a fault of the
// program: one line says so and the program exits with status 1, as when no display is named at all.
void WhileOpeningTheDisplay(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        OpeningMessages().append({type, context.file, context.line, context.function, context.category, text});
        return;
    }
    QString named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            named += QStringLiteral(" %1=%2").arg(QLatin1String(variable), QString::fromLocal8Bit(value));
    }
    if (named.isEmpty()) {
        std::fputs("nomer needs a graphical display: no DISPLAY or WAYLAND_DISPLAY is set.\n", stderr);
    } else {
        // Qt's first word is the cause (no server there, a library its platform lacks); the rest restates it.
        const QString reason = OpeningMessages().isEmpty() ? text : OpeningMessages().front().text;
        std::fprintf(stderr, "nomer cannot open the graphical display named by%s: %s\n",
                     named.toLocal8Bit().constData(), reason.simplified().toLocal8Bit().constData());
    }
    std::fflush(stderr);
    // Nothing of Qt's half-made state is unwound.
    std::_Exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    // A file-size limit then fails the write with "File too large", shown in the error box, instead of
    // killing the program in the middle of a save.
    std::signal(SIGXFSZ, SIG_IGN);
    // Before Qt starts a thread, so that each inherits it; the signals are taken between events, never within a
    // save.
    nomer::DeferredSignals endingSignals;
    const QtMessageHandler usual = qInstallMessageHandler(WhileOpeningTheDisplay);
    TApplication application(argc, argv);
    qInstallMessageHandler(usual);
    // The display opened: what Qt said meanwhile is said as it would have been.
    for (const OpeningMessage& message : std::exchange(OpeningMessages(), {}))
        qt_message_output(message.type,
                          QMessageLogContext(message.file, message.line, message.function, message.category),
                          message.text);
    std::optional<QSocketNotifier> signalled;
    if (endingSignals.Descriptor() >= 0) {
        signalled.emplace(endingSignals.Descriptor(), QSocketNotifier::Read);
        QObject::connect(&*signalled, &QSocketNotifier::activated, &*signalled,
                         [&endingSignals] { endingSignals.TakeWaiting(); });
    }
    try {
        TForm1 form;
        form.show();
        return application.exec();
    } catch (...) {
        // The window could not be made: say why before the process ends.
        ShowErrorBox(std::current_exception());
        return 1;
    }
}
