#include "ui/TImage.h"

#include <QImage>
#include <QPainter>

TImage::TImage(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

nomer::NumberPicture& TImage::Canvas()
{
    if (!picture_) {
        // Kept in device pixels so that a high-density screen gets sharp digits, not a scaled-up bitmap.
        pixelRatio_ = devicePixelRatioF();
        picture_.emplace(nomer::DevicePixels(width(), pixelRatio_), nomer::DevicePixels(height(), pixelRatio_));
    }
    return *picture_;
}

const nomer::NumberPicture& TImage::Picture()
{
    return Canvas();
}

void TImage::FillPicture()
{
    nomer::FillPicture(Canvas());
    setAccessibleName(QString());
    update();
}

void TImage::DrawNumber(const nomer::SerialText& text)
{
    nomer::NumberPicture& picture = Canvas();
    if (!font_)
        font_.emplace(nomer::NumberFont::DesignedPixelsPerInch * pixelRatio_);
    nomer::DrawNumber(picture, *font_, text, nomer::DevicePixels(nomer::NumberTop, pixelRatio_));
    // What a screen reader says for the picture: the number it shows.
    setAccessibleName(QString::fromStdString(text));
    update();
}

void TImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!picture_ || picture_->Width() == 0 || picture_->Height() == 0) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    // A view on the raster's own pixels: nothing is copied per frame.
    QImage view(picture_->Row(0), picture_->Width(), picture_->Height(), picture_->Stride(), QImage::Format_RGB888);
    view.setDevicePixelRatio(pixelRatio_);
    painter.drawImage(QPoint(0, 0), view);
}
