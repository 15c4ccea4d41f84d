#pragma once

#include "core/NumberFont.h"
#include "core/NumberPicture.h"
#include "core/SerialText.h"

#include <functional>
#include <optional>

namespace nomer {

// What a window's picture area holds, the same on every platform: the NumberPicture, made at the first drawing
// access in the area's size at that moment, and the number's font at the area's density, made for the first
// number and kept, so that a later press only copies pixels.
class PictureArea {
public:
    // The area's size in device pixels and its density in device pixels per designed pixel.
    struct Measure {
        int width;
        int height;
        double pixelRatio;
    };

    explicit PictureArea(std::function<Measure()> measure) : measure_(std::move(measure)) {}

    // Null until the first drawing access: there is nothing to show before it.
    const NumberPicture* Shown() const { return picture_ ? &*picture_ : nullptr; }
    const NumberPicture& Picture() { return Canvas(); }
    double PixelRatio() const { return pixelRatio_; }

    // The blank picture: every pixel FillColor.
    void Fill();
    // A press of the first button once its number is read: the picture filled, then the number drawn on it.
    // Both windows and the benchmarks press through here.
    void ShowNumber(const SerialText& text);

private:
    NumberPicture& Canvas();

    std::function<Measure()> measure_;
    double pixelRatio_ = 1.0;
    std::optional<NumberPicture> picture_;
    std::optional<NumberFont> font_;
};

} // namespace nomer
