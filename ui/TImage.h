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
    // The picture filled and the number drawn on it.
    void ShowNumber(const nomer::SerialText& text);
    // The raster in device pixels; it comes into being at the first drawing access.
    const nomer::NumberPicture& Picture() { return area_.Picture(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    nomer::PictureArea area_;
};
