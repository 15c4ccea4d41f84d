#include "ui/ErrorBox.h"

#include "core/ErrorBoxText.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QMessageBox>

void ShowErrorBox(const std::exception_ptr& error)
{
    QWidget* parent = Form1 != nullptr ? static_cast<QWidget*>(Form1) : QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(),
                    QString::fromStdString(nomer::ErrorBoxText(error)), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    // Attached to the window it belongs to, which it blocks, wherever the window manager or compositor puts it.
    box.setWindowModality(Qt::WindowModal);
    box.exec();
}

void RunHandler(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        ShowErrorBox(std::current_exception());
    }
}
