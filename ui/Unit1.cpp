#include "ui/Unit1.h"

#include "ui/ErrorBox.h"
#include "core/FileSaving.h"
#include "core/JpegEncoder.h"
#include "core/WindowPlacement.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>

TForm1* Form1 = nullptr;

namespace {

// The window as the fitting sees it. Qt sizes the client area and places the frame; before the first show
// it knows no frame yet, and then the outer size equals the client size.
class WindowFrame final : public nomer::PlacedWindow {
public:
    explicit WindowFrame(QWidget& window) : window_(window) {}

    int Width() const override { return window_.frameGeometry().width(); }
    int Height() const override { return window_.frameGeometry().height(); }
    int ClientWidth() const override { return window_.width(); }
    int ClientHeight() const override { return window_.height(); }
    void SetWidth(int width) override { window_.resize(width - FrameWidth(), window_.height()); }
    void SetHeight(int height) override { window_.resize(window_.width(), height - FrameHeight()); }
    // Qt's limits apply to the client area: the frame is taken off so that the outer size is what stays fixed.
    void SetMaxHeight(int height) override { window_.setMaximumHeight(height - FrameHeight()); }
    void SetMinHeight(int height) override { window_.setMinimumHeight(height - FrameHeight()); }
    void SetMaxWidth(int width) override { window_.setMaximumWidth(width - FrameWidth()); }
    void SetMinWidth(int width) override { window_.setMinimumWidth(width - FrameWidth()); }
    void SetLeft(int left) override { window_.move(left, window_.pos().y()); }
    void SetTop(int top) override { window_.move(window_.pos().x(), top); }

private:
    int FrameWidth() const { return Width() - window_.width(); }
    int FrameHeight() const { return Height() - window_.height(); }

    QWidget& window_;
};

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent)
{
    Form1 = this;
    setupUi(this);
    // Qt has no safe way to unwind an exception through its own frames: each handler hands its errors
    // to the application-wide error box itself.
    connect(Button1, &QPushButton::clicked, this, [this] { RunHandler([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { RunHandler([this] { Button2Click(); }); });
    FormCreate();
    Button1->setFocus();
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::FormCreate()
{
    WindowFrame frame(*this);
    nomer::FitClientArea(frame, Button2->x() + Button2->width() + nomer::ClientMargin,
                         Button2->y() + Button2->height() + nomer::ClientMargin);
    nomer::FreezeWindowSize(frame);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    nomer::CenterOnScreen(frame, screen.width(), screen.height());
    Image1->FillPicture();
}

void TForm1::Button1Click()
{
    const nomer::SerialText text = serialSource_();
    Image1->FillPicture();
    Image1->DrawNumber(text);
}

void TForm1::Button2Click()
{
    if (SaveDialog1 == nullptr) {
        SaveDialog1 = new QFileDialog(this);
        SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
        SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
        SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite); // an existing file is replaced without a question
    }
    SaveDialog1->setNameFilter(QStringLiteral("JPG (*.jpg)"));
    SaveDialog1->setDefaultSuffix(QStringLiteral("jpg"));
    SaveDialog1->selectFile(QStringLiteral("NOMER_C.JPG"));
    const bool accepted = SaveDialog1->exec() == QDialog::Accepted;
    // The name completer's popup would otherwise outlive the dialog and float over the window.
    for (QCompleter* completer : SaveDialog1->findChildren<QCompleter*>())
        completer->popup()->hide();
    if (!accepted || SaveDialog1->selectedFiles().isEmpty())
        return;
    const QString fileName = SaveDialog1->selectedFiles().constFirst();
    const nomer::JpegStream stream = nomer::EncodeJpeg(Image1->Picture());
    nomer::SaveFile(QFile::encodeName(fileName).toStdString(), stream);
}
