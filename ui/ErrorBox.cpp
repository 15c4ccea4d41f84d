#include "ui/ErrorBox.h"

#include "core/ErrorBoxText.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QShortcut>

void ShowErrorBox(const std::exception_ptr& error)
{
    QWidget* parent = Form1 != nullptr ? static_cast<QWidget*>(Form1) : QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(),
                    QString::fromStdString(nomer::ErrorBoxText(error)), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    // The application's box: transient for the window (its parent) and blocking all of the program. Window-modal,
    // compositors that leave the decoration to the client (mutter, weston) get no frame for it from Qt.
    box.setWindowModality(Qt::ApplicationModal);
    // The text stays selectable with the mouse but takes no focus. Qt lets a click focus it, and Orca 51 reads
    // a label that can take focus only when it has it (which no key gives it), never as the box's text.
    for (QLabel* label : box.findChildren<QLabel*>())
        label->setFocusPolicy(Qt::NoFocus);
    // Ctrl+C, which a focused label answered, copies the box's text.
    const QShortcut copy(QKeySequence::Copy, &box, &box, [&box] { QGuiApplication::clipboard()->setText(box.text()); });
    box.exec();
}

void RunHandler(const std::function<void()>& handler) noexcept
{
    try {
        handler();
    } catch (...) {
        ShowErrorBox(std::current_exception());
    }
}
