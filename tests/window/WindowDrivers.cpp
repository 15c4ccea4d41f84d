/*
 * Helpers that let tests operate the window and read back what it did. The two AnswerNext
 * functions must be called before the action that opens the box or dialog: they queue a zero
 * timer, which fires inside the modal event loop while the opening call is still blocked. What
 * they record goes into an object of the caller, which has to outlive that timer.
 */
#include "tests/window/WindowDrivers.h"

#include "core/JpegEncoder.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <algorithm>

#include <malloc.h>
#include <unistd.h>

namespace nomer::test {

bool ShownWithNumber(TForm1& window, const char* text)
{
    // Captures the pointer, not the characters, so the text must live as long as the window may
    // ask for it; string literals do.
    window.SetSerialSource([text] { return SerialText(text); });
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

bool ScreenShows(TForm1& window, const NumberPicture& picture)
{
    const QImage shown = window.Image1->grab().toImage().convertToFormat(QImage::Format_RGB888);
    if (shown.width() != picture.Width() || shown.height() != picture.Height())
        return false;
    // Goes row by row because QImage pads its lines to four bytes: 385 pixels take 1155 bytes, but
    // a line takes 1156.
    for (int y = 0; y < picture.Height(); ++y)
        if (!std::equal(picture.Row(y), picture.Row(y) + picture.Stride(), shown.constScanLine(y)))
            return false;
    return true;
}

void AnswerNextMessageBox(MessageBoxSeen& seen)
{
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // With no message box open, seen stays untouched, so a fresh one still has shown false.
        if (box == nullptr)
            return;
        seen = {box->text(),
                box->windowTitle(),
                box->icon(),
                box->standardButtons(),
                true,
                box->windowModality(),
                box->windowHandle() != nullptr ? box->windowHandle()->transientParent() : nullptr};
        // Cleared so that older clipboard text can't pass for what the box copied.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(box->windowHandle(), Qt::Key_C, Qt::ControlModifier);
        seen.copied = QGuiApplication::clipboard()->text();
        box->button(QMessageBox::Ok)->click();
    });
}

void AnswerNextSaveDialog(SaveDialogSeen& seen, std::function<void(QFileDialog*)> answer)
{
    QTimer::singleShot(0, [&seen, answer] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        // Recorded before answer() runs, since that may change the selection or close the dialog.
        // value(0) is an empty string when nothing is selected.
        seen = {QFileInfo(dialog->selectedFiles().value(0)).fileName(),
                dialog->nameFilters(),
                dialog->defaultSuffix(),
                dialog->acceptMode() == QFileDialog::AcceptSave,
                !dialog->testOption(QFileDialog::DontConfirmOverwrite),
                true};
        answer(dialog);
    });
}

std::function<void(QFileDialog*)> SaveAs(const QString& folder, const QString& name)
{
    return [folder, name](QFileDialog* dialog) {
        dialog->setDirectory(folder);
        // This object name belongs to Qt's own dialog; a native one has no such child.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
        // accept() is protected in QFileDialog but public in QDialog; being virtual, it still runs
        // the file dialog's version.
        static_cast<QDialog*>(dialog)->accept(); // as the Save button does
    };
}

Memory MemoryNow()
{
    Memory memory;
    QFile statm(QStringLiteral("/proc/self/statm"));
    // The second field of statm counts resident pages: 5000 pages of 4096 bytes are 20,480,000
    // bytes.
    if (statm.open(QIODevice::ReadOnly))
        memory.resident = statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
    memory.heap = static_cast<long long>(mallinfo2().uordblks);
    return memory;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    // A file that can't be opened reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Encoded(const NumberPicture& picture)
{
    const JpegStream stream = EncodeJpeg(picture);
    return QByteArray(reinterpret_cast<const char*>(stream.data()), static_cast<qsizetype>(stream.size()));
}

NumberPicture CommittedReference(const QString& name)
{
    const QImage image =
        QImage(QStringLiteral(NOMER_REFERENCE_PICTURES "/") + name).convertToFormat(QImage::Format_RGB888);
    // An unreadable image is 0 x 0, so the loop then copies nothing.
    NumberPicture picture(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(image.constScanLine(y), picture.Stride(), picture.Row(y));
    return picture;
}

} // namespace nomer::test
