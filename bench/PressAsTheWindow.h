#pragma once

// A press as the window makes it: the serial reader it keeps for its whole life, and its picture area at the
// designed size and density, whose font is made at the first number and kept.

#include "core/FormDescription.h"
#include "core/PictureArea.h"
#include "core/SerialNumber.h"

struct PressAsTheWindow {
    nomer::DriveCSerialReader serial;
    nomer::PictureArea area{[] {
        return nomer::PictureArea::Measure{nomer::Form::Image1.bounds.width, nomer::Form::Image1.bounds.height, 1.0};
    }};

    // Button1Click: the number read, then shown as both windows show it.
    void Press() { area.ShowNumber(serial()); }
};
