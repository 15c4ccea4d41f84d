#include "ui/Unit1.h"

#include "app/TApplication.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : QWidget(parent)
{
    Form1 = this;
    setupUi(this);
    // Qt has no safe way to unwind an exception through its own frames: each handler hands its errors
    // to the application-wide error box itself.
    connect(Button1, &QPushButton::clicked, this, [this] { TApplication::RunHandler([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { TApplication::RunHandler([this] { Button2Click(); }); });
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
}
