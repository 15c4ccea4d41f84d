#include "ui/TImage.h"

#include "ui/ErrorBox.h"

#include <QAccessibleWidget>
#include <QImage>
#include <QPainter>

namespace {

// Screen readers see the picture as an image whose name is the number it shows, not as a filler.
QAccessibleInterface* PictureAccessibility(const QString& className, QObject* object)
{
    auto* picture = qobject_cast<TImage*>(object);
    if (picture == nullptr || className != QLatin1String(TImage::staticMetaObject.className()))
        return nullptr;
    return new QAccessibleWidget(picture, QAccessible::Graphic);
}

} // namespace

TImage::TImage(QWidget* parent)
    : QWidget(parent), area_([this] {
          // Kept in device pixels so that a high-density screen gets sharp digits, not a scaled-up bitmap.
          const double ratio = devicePixelRatioF();
          return nomer::PictureArea::Measure{nomer::DevicePixels(width(), ratio), nomer::DevicePixels(height(), ratio),
                                             ratio};
      })
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QAccessible::installFactory(PictureAccessibility); // once: Qt keeps each factory once
}

void TImage::FillPicture()
{
    area_.Fill();
    setAccessibleName(QString());
    update();
}

void TImage::ShowNumber(const nomer::SerialText& text)
{
    // The old number is gone from the moment the picture is filled, even if drawing the new one fails.
    setAccessibleName(QString());
    update();
    area_.ShowNumber(text);
    // What a screen reader says for the picture: the number it shows. Qt tells screen readers of the change.
    setAccessibleName(QString::fromStdString(text));
    update();
}

void TImage::paintEvent(QPaintEvent*)
{
    RunHandler([this] {
        QPainter painter(this);
        const nomer::NumberPicture* picture = area_.Shown();
        if (picture == nullptr || picture->Width() == 0 || picture->Height() == 0) {
            painter.fillRect(rect(), palette().window());
            return;
        }
        // A view on the raster's own pixels: nothing is copied per frame.
        QImage view(picture->Row(0), picture->Width(), picture->Height(), picture->Stride(), QImage::Format_RGB888);
        view.setDevicePixelRatio(area_.PixelRatio());
        painter.drawImage(QPoint(0, 0), view);
    });
}
