#include "ui/ErrorBox.h"

#include "core/ErrorBoxText.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QMessageBox>

void ShowErrorBox(const std::exception& error)
{
    QWidget* parent = Form1 != nullptr ? static_cast<QWidget*>(Form1) : QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(),
                    QString::fromStdString(nomer::ErrorBoxText(error.what())), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
}

void RunHandler(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        ShowErrorBox(error);
    }
}
