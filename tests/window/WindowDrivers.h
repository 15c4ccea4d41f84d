#pragma once

// What the window tests drive the window with: a window showing a given number, the screen's picture, answers
// to the next modal message box or save dialog, memory figures, file bytes and the committed reference pictures.

#include "core/NumberPicture.h"
#include "ui/Unit1.h"

#include <QByteArray>
#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

class QWindow;

namespace nomer::test {

// Shows the window with its number coming from a fixed text; false if it never appeared.
bool ShownWithNumber(TForm1& window, const char* text);

// What the window shows in the picture area, read back from its rendering.
bool ScreenShows(TForm1& window, const NumberPicture& picture);

// Answers the next modal message box with OK, keeping what it showed.
struct MessageBoxSeen {
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool shown = false;
    Qt::WindowModality modality = Qt::NonModal;
    QWindow* transientParent = nullptr; // the window the box is attached to
    QString copied;                     // what Ctrl+C in the box put on the clipboard
};

void AnswerNextMessageBox(MessageBoxSeen& seen);

// Answers the next save dialog: records what it offered, then lets answer() pick a file or cancel.
struct SaveDialogSeen {
    QString offered;
    QStringList filters;
    QString suffix;
    bool saveMode = false, asksBeforeReplacing = true, shown = false;
};

void AnswerNextSaveDialog(SaveDialogSeen& seen, std::function<void(QFileDialog*)> answer);

// Types a name into the dialog's name field, in the given folder, and presses Save.
std::function<void(QFileDialog*)> SaveAs(const QString& folder, const QString& name);

struct Memory {
    long long resident = 0; // bytes in RAM
    long long heap = 0;     // bytes malloc has handed out and not had back
};

Memory MemoryNow();

QByteArray FileBytes(const QString& path);

QByteArray Encoded(const NumberPicture& picture);

// A committed reference picture (tests/reference/NAME), as 8-bit RGB; an empty picture when it can't be read.
NumberPicture CommittedReference(const QString& name);

} // namespace nomer::test
