#include "ui/Unit1.h"

#include "core/FileSaving.h"
#include "core/FormDescription.h"
#include "core/JpegEncoder.h"
#include "core/WindowPlacement.h"
#include "ui/ErrorBox.h"
#include "ui/FrameExtents.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>

TForm1* Form1 = nullptr;

namespace {

QRect Geometry(const nomer::Control& control)
{
    const nomer::Bounds& bounds = control.bounds;
    return QRect(bounds.left, bounds.top, bounds.width, bounds.height);
}

// The window as the fitting sees it. Qt sizes the client area; the frame around it is the window manager's,
// asked of it before the window appears (none where nothing answers: then the outer size is the client size).
class WindowFrame final : public nomer::PlacedWindow {
public:
    explicit WindowFrame(QWidget& window) : window_(window), windowManager_(window), answer_(windowManager_.Ask()) {}

    // The frame can change with the window's properties: a window that can't be resized has no resize handle.
    // A window manager that did not answer before is not asked again; without a new answer the first holds.
    void AskWindowManagerAgain()
    {
        if (answer_)
            answer_ = windowManager_.Ask().value_or(*answer_);
    }

    int Width() const override { return window_.width() + FrameWidth(); }
    int Height() const override { return window_.height() + FrameHeight(); }
    int ClientWidth() const override { return window_.width(); }
    int ClientHeight() const override { return window_.height(); }
    void SetWidth(int width) override { window_.resize(width - FrameWidth(), window_.height()); }
    void SetHeight(int height) override { window_.resize(window_.width(), height - FrameHeight()); }
    // Qt's limits apply to the client area: the frame is taken off so that the outer size is what stays fixed.
    void SetMaxHeight(int height) override { window_.setMaximumHeight(height - FrameHeight()); }
    void SetMinHeight(int height) override { window_.setMinimumHeight(height - FrameHeight()); }
    void SetMaxWidth(int width) override { window_.setMaximumWidth(width - FrameWidth()); }
    void SetMinWidth(int width) override { window_.setMinimumWidth(width - FrameWidth()); }
    // Left and Top are the frame's top-left corner.
    void SetLeft(int left) override { MoveFrame(QPoint(left, FrameCorner().y())); }
    void SetTop(int top) override { MoveFrame(QPoint(FrameCorner().x(), top)); }

private:
    QMargins Frame() const { return answer_.value_or(QMargins()); }
    QPoint FrameCorner() const { return window_.geometry().topLeft() - QPoint(Frame().left(), Frame().top()); }
    void MoveFrame(QPoint corner)
    {
        if (Frame().isNull()) {
            // No frame known: Qt asks the window manager to put whatever frame it adds at this corner.
            window_.move(corner);
            return;
        }
        // The frame known: the client area is placed inside it, where the window manager will leave it.
        window_.setGeometry(QRect(corner + QPoint(Frame().left(), Frame().top()), window_.size()));
    }
    int FrameWidth() const { return Frame().left() + Frame().right(); }
    int FrameHeight() const { return Frame().top() + Frame().bottom(); }

    QWidget& window_;
    WindowManagerFrame windowManager_;
    std::optional<QMargins> answer_; // none where no window manager answers: then no frame is known
};

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent)
{
    Form1 = this;
    try {
        setupUi(this);
        ApplyFormDescription();
        // Qt has no safe way to unwind an exception through its own frames: each handler hands its errors
        // to the application-wide error box itself.
        connect(Button1, &QPushButton::clicked, this, [this] { RunHandler([this] { Button1Click(); }); });
        connect(Button2, &QPushButton::clicked, this, [this] { RunHandler([this] { Button2Click(); }); });
        FormCreate();
    } catch (...) {
        // No destructor runs for a window that was never made: the error box must not be given it.
        Form1 = nullptr;
        throw;
    }
    Button1->setFocus();
}

TForm1::~TForm1()
{
    delete SaveDialog1; // before the icon provider its file list asks
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::ApplyFormDescription()
{
    using namespace nomer::Form;
    // A top-level window's position is the window manager's until the fitting centres it: only its size here.
    resize(Geometry(Window).size());
    setWindowTitle(QString::fromUtf8(Window.caption));
    QFont font;
    font.setFamilies({QString::fromUtf8(nomer::FormFontFace)});
    font.setPointSize(nomer::FormFontPoints);
    setFont(font);
    Image1->setGeometry(Geometry(nomer::Form::Image1));
    for (const auto& [button, control] : {std::pair{Button1, nomer::Form::Button1}, {Button2, nomer::Form::Button2}}) {
        button->setGeometry(Geometry(control));
        button->setText(QString::fromUtf8(control.caption));
    }
    if (nomer::Form::Button1.tabOrder < nomer::Form::Button2.tabOrder)
        setTabOrder(Button1, Button2);
    else
        setTabOrder(Button2, Button1);
}

void TForm1::FormCreate()
{
    WindowFrame frame(*this);
    nomer::FitClientArea(frame, Button2->x() + Button2->width() + nomer::ClientMargin,
                         Button2->y() + Button2->height() + nomer::ClientMargin);
    nomer::FreezeWindowSize(frame);
    frame.AskWindowManagerAgain();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    nomer::CenterOnScreen(frame, screen.width(), screen.height());
    Image1->FillPicture();
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    // Once frozen the size holds against whatever resizes the window: another X client, with no window manager
    // to keep the size hints, can ask for any size. It is asked back at once, before anything is painted or a
    // backing store of that size is made.
    if (const QSize frozen = minimumSize(); frozen == maximumSize() && event->size() != frozen) {
        resize(frozen);
        update();
        return;
    }
    QWidget::resizeEvent(event);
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
        SaveDialog1->setIconProvider(&fileIconProvider_.emplace());
    }
    SaveDialog1->setNameFilter(QString::fromUtf8(nomer::SaveFilterName) + QStringLiteral(" (") +
                               QString::fromUtf8(nomer::SaveFilterPattern) + QLatin1Char(')'));
    SaveDialog1->setDefaultSuffix(QString::fromUtf8(nomer::SaveDefaultExt));
    SaveDialog1->selectFile(QString::fromUtf8(nomer::SaveFileName));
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
