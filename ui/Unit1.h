#pragma once

#include "core/SerialNumber.h"
#include "ui/FileNameIconProvider.h"
#include "ui/FormFrame.h"
#include "ui_Unit1.h"

#include <QWidget>

#include <functional>
#include <optional>

// The program's one window, built from its form description Unit1.ui. Its buttons are auto-default, so that
// Enter and the keypad's Enter press the focused one, as Space does.
class TForm1 : public QWidget, public Ui::TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Where the first button gets its number; tests put a failing source here.
    void SetSerialSource(nomer::SerialSource source) { serialSource_ = std::move(source); }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyFormDescription();
    void FormCreate();
    void Button1Click();
    void Button2Click();
    // The save dialog, made afresh with its settings: the name the user chose, or none if cancelled.
    std::optional<QString> AskSaveName();

    nomer::SerialSource serialSource_ = nomer::DriveCSerialReader();
    // The window's fitting and its frame, kept for a frame the window manager tells only once it is shown.
    std::optional<FormFrame> frame_;
    // Made at the first save, not at start-up; asked by the save dialog's file list and name completer, which
    // live only while the dialog is asked.
    std::optional<FileNameIconProvider> fileIconProvider_;
};

// The main window, set before any of the window's own code runs.
extern TForm1* Form1;
