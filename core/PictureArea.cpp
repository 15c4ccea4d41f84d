/*
 * Measures the area once, at the first drawing, and sizes the picture and later the font from that
 * one measure.
 */
#include "core/PictureArea.h"

namespace nomer {

NumberPicture& PictureArea::Canvas()
{
    if (!picture_) {
        const Measure measure = measure_();
        pixelRatio_ = measure.pixelRatio;
        picture_.emplace(measure.width, measure.height);
    }
    return *picture_;
}

void PictureArea::Fill()
{
    FillPicture(Canvas());
}

void PictureArea::ShowNumber(const SerialText& text)
{
    // Must come first: Canvas sets the pixelRatio_ used below.
    NumberPicture& picture = Canvas();
    FillPicture(picture);
    if (!font_)
        font_.emplace(DesignPixelsPerInch * pixelRatio_);
    nomer::DrawNumber(picture, *font_, text, DevicePixels(NumberTop, pixelRatio_));
}

} // namespace nomer
