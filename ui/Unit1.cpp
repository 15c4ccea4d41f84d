#include "ui/Unit1.h"

#include "core/FileSaving.h"
#include "core/FormDescription.h"
#include "core/JpegEncoder.h"
#include "core/WindowPlacement.h"
#include "ui/ErrorBox.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QGuiApplication>
#include <QResizeEvent>

TForm1* Form1 = nullptr;

namespace {

// The states in which a window manager or compositor sizes the window itself.
constexpr Qt::WindowStates EnlargedStates = Qt::WindowMaximized | Qt::WindowFullScreen;

bool OnWayland()
{
    // Qt's Wayland platforms are all named so: "wayland", "wayland-egl", "wayland-brcm".
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QRect Geometry(const nomer::Control& control)
{
    const nomer::Bounds& bounds = control.bounds;
    return QRect(bounds.left, bounds.top, bounds.width, bounds.height);
}

// A file pattern that matches its letters in either case, as Windows does: GTK's dialog and the desktop portal
// match patterns case-sensitively, and would hide the program's own NOMER_C.JPG behind "*.jpg".
QString AnyCase(const QString& pattern)
{
    QString anyCase;
    for (const QChar character : pattern)
        if (character.toLower() != character.toUpper())
            anyCase += QLatin1Char('[') + character.toLower() + character.toUpper() + QLatin1Char(']');
        else
            anyCase += character;
    return anyCase;
}

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent)
{
    Form1 = this;
    try {
        setupUi(this);
        ApplyFormDescription();
        // Qt has no safe way to unwind an exception through its own frames: each handler hands its errors
        // to the application-wide error box itself, through RunHandler (the event overrides below too).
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
    FormFrame& frame = frame_.emplace(*this);
    nomer::FitClientArea(frame, Button2->x() + Button2->width() + nomer::ClientMargin,
                         Button2->y() + Button2->height() + nomer::ClientMargin);
    nomer::FreezeWindowSize(frame);
    frame.Centre();
    Image1->FillPicture();
}

void TForm1::changeEvent(QEvent* event)
{
    RunHandler([this, event] {
        // Qt 6.8 on asks a Wayland compositor to maximise even a window of fixed size (its caption bar's button),
        // and weston obeys: the window asks for its own size back at once, once the state change has been taken in.
        if (event->type() == QEvent::WindowStateChange && (windowState() & EnlargedStates))
            QMetaObject::invokeMethod(
                this, [this] { RunHandler([this] { setWindowState(windowState() & ~EnlargedStates); }); },
                Qt::QueuedConnection);
        QWidget::changeEvent(event);
    });
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    RunHandler([this, event] {
        // Once frozen the size holds against whatever resizes the window: another X client, with no window
        // manager to keep the size hints, can ask for any size. It is asked back at once, before anything is
        // painted or a backing store of that size is made. Not on Wayland: there only the compositor sizes the
        // window, within its size limits but where it maximises it, and then the window must take that size
        // until it is restored (weston disconnects a client that does otherwise; Qt 6.11 delivers the size before
        // the state, so the state alone cannot tell): changeEvent restores it.
        if (const QSize frozen = minimumSize();
            frozen == maximumSize() && event->size() != frozen && !(windowState() & EnlargedStates) && !OnWayland()) {
            resize(frozen);
            update();
            return;
        }
        QWidget::resizeEvent(event);
    });
}

void TForm1::Button1Click()
{
    // Read first: a failed reading leaves the picture as it was.
    Image1->ShowNumber(serialSource_());
    Image1->AnnounceNumber(Button1);
}

std::optional<QString> TForm1::AskSaveName()
{
    // A dialog of its own for every press, gone before the file is written: one kept between presses kept what
    // the last press chose (the desktop portal's dialog then offered that name, not the suggested one).
    QFileDialog SaveDialog1(this);
    SaveDialog1.setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1.setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1.setOption(QFileDialog::DontConfirmOverwrite); // an existing file is replaced without a question
    if (!fileIconProvider_)
        fileIconProvider_.emplace();
    SaveDialog1.setIconProvider(&*fileIconProvider_);
    // The filter's name alone, as designed; the pattern behind it is for the dialogs to match.
    SaveDialog1.setOption(QFileDialog::HideNameFilterDetails);
    // Qt's own title: GTK's dialog, which Qt uses on GNOME and XFCE, would otherwise have none.
    SaveDialog1.setWindowTitle(QFileDialog::tr("Save As"));
    SaveDialog1.setNameFilter(QString::fromUtf8(nomer::SaveFilterName) + QStringLiteral(" (") +
                              AnyCase(QString::fromUtf8(nomer::SaveFilterPattern)) + QLatin1Char(')'));
    SaveDialog1.setDefaultSuffix(QString::fromUtf8(nomer::SaveDefaultExt));
    SaveDialog1.selectFile(QString::fromUtf8(nomer::SaveFileName));
    // Qt's own dialog also selects the offered file in its list where it exists; what is saved must be the name
    // in the name field alone, even when it is changed before the window system has activated the dialog.
    if (auto* fileList = SaveDialog1.findChild<QAbstractItemView*>(QStringLiteral("listView")))
        fileList->clearSelection();
    const bool accepted = SaveDialog1.exec() == QDialog::Accepted;
    // Enter with the name completer's list up closes the dialog but leaves the list up, holding the pointer,
    // until the dialog is destroyed, which first writes its settings to disk: on a slow disk the next click
    // went to the list and was lost. Hidden here, the list gives the pointer back at once.
    for (QCompleter* completer : SaveDialog1.findChildren<QCompleter*>())
        if (QAbstractItemView* list = completer->popup(); list->isVisible())
            list->hide();
    if (!accepted || SaveDialog1.selectedFiles().isEmpty())
        return std::nullopt;
    return SaveDialog1.selectedFiles().constFirst();
}

void TForm1::Button2Click()
{
    const std::optional<QString> fileName = AskSaveName();
    if (!fileName)
        return;
    const nomer::JpegStream stream = nomer::EncodeJpeg(Image1->Picture());
    nomer::SaveFile(QFile::encodeName(*fileName).toStdString(), stream);
}
