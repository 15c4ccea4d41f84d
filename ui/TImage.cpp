#include "ui/TImage.h"

#include "core/SpokenSerial.h"
#include "ui/ErrorBox.h"

#include <QAccessibleWidget>
#include <QImage>
#include <QPainter>

namespace {

const QLatin1String AnnouncementName("NumberAnnouncement");

// Screen readers see the picture as an image whose name is the number it shows, not as a filler.
QAccessibleInterface* PictureAccessibility(const QString& className, QObject* object)
{
    if (auto* picture = qobject_cast<TImage*>(object);
        picture != nullptr && className == QLatin1String(TImage::staticMetaObject.className()))
        return new QAccessibleWidget(picture, QAccessible::Graphic);
    if (auto* announcement = qobject_cast<QWidget*>(object);
        announcement != nullptr && className == QLatin1String("QWidget") && object->objectName() == AnnouncementName)
        return new QAccessibleWidget(announcement, QAccessible::Notification);
    return nullptr;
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
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // Of no size and painting nothing: it is there for screen readers only.
    announcement_ = new QWidget(this);
    announcement_->setObjectName(AnnouncementName);
    announcement_->setGeometry(0, 0, 0, 0);
    announcement_->setFocusPolicy(Qt::NoFocus);
    announcement_->hide();
#endif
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
    // What a screen reader says for the picture: the number it shows, spelled. Qt tells screen readers of the
    // change, but they read out changes of the focused control only, and the picture takes no focus.
    setAccessibleName(QString::fromStdString(nomer::SpokenSerial(text)));
    update();
}

void TImage::AnnounceNumber([[maybe_unused]] QWidget* pressed)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Told by the focused control: screen readers drop a quick repeat of an event from elsewhere (Orca 48
    // within a tenth of a second), never one from the focus.
    QAccessibleAnnouncementEvent announcement(pressed, accessibleName());
    QAccessible::updateAccessibility(&announcement);
#else
    // Hidden and shown again, so that the same number shown again is told too.
    announcement_->hide();
    announcement_->setAccessibleName(accessibleName());
    announcement_->show();
#endif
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
