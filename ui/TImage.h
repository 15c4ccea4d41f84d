#pragma once

#include "core/PictureArea.h"

#include <QWidget>

// The picture area: owns the number picture and shows it 1:1 at its top-left corner. Every drawing
// operation schedules a repaint, so a change shows without more work by whoever drew.
class TImage : public QWidget {
    Q_OBJECT

public:
    explicit TImage(QWidget* parent = nullptr);

    void FillPicture();
    // The picture filled and the number drawn on it; screen readers get the number spelled as its name.
    void ShowNumber(const nomer::SerialText& text);
    // Has screen readers say the number shown now, though the focus stays on the control that was pressed.
    void AnnounceNumber(QWidget* pressed);
    // The raster in device pixels; it comes into being at the first drawing access.
    const nomer::NumberPicture& Picture() { return area_.Picture(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    nomer::PictureArea area_;
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // Without Qt's announcements: an invisible notification, shown anew with the number at each press, which
    // screen readers read out wherever the focus is.
    QWidget* announcement_;
#endif
};
