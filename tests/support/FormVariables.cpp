/*
 * Turns the form description into NAME=value lines that a shell can read as assignments. Positions
 * and sizes go through DevicePixels at the caller's pixel ratio, while colours, the vertical
 * reserve and the captions are the same at every ratio. Small helpers format one kind of value
 * each, and FormVariables joins the lines in a fixed order.
 */
#include "tests/support/FormVariables.h"

#include "core/FormDescription.h"
#include "core/NumberPicture.h"
#include "core/WindowPlacement.h"

#include <cstdio>

namespace nomer::test {

namespace {

// Adds no quotes, so text that may hold spaces has to pass through Quoted first.
std::string Line(const std::string& name, const std::string& value)
{
    return name + "=" + value + "\n";
}

std::string Number(int designed, double pixelRatio)
{
    return std::to_string(DevicePixels(designed, pixelRatio));
}

std::string Components(Color color)
{
    return std::to_string(color.red) + "," + std::to_string(color.green) + "," + std::to_string(color.blue);
}

std::string Hexadecimal(Color color)
{
    // Room for six digits and the closing null. The zero padding keeps leading zeros: 0x000102
    // becomes 000102.
    char text[8];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(color.Rgb()));
    return text;
}

// Single-quoted for the shell; the captions hold no single quote.
std::string Quoted(const char* text)
{
    std::string quoted(1, '\'');
    quoted += text;
    quoted += '\'';
    return quoted;
}

} // namespace

std::string FormVariables(double pixelRatio)
{
    const Bounds& picture = Form::Image1.bounds;
    // A button's middle is taken in designed units and scaled afterwards, so it can differ by a
    // pixel from the middle of the scaled bounds.
    return Line("CLIENT_WIDTH", Number(Form::ClientWidth, pixelRatio)) +
           Line("CLIENT_HEIGHT", Number(Form::ClientHeight, pixelRatio)) +
           Line("PICTURE_LEFT", Number(picture.left, pixelRatio)) +
           Line("PICTURE_TOP", Number(picture.top, pixelRatio)) +
           Line("PICTURE_WIDTH", Number(picture.width, pixelRatio)) +
           Line("PICTURE_HEIGHT", Number(picture.height, pixelRatio)) +
           Line("BUTTON1_X", Number(Form::Button1.bounds.CenterX(), pixelRatio)) +
           Line("BUTTON1_Y", Number(Form::Button1.bounds.CenterY(), pixelRatio)) +
           Line("BUTTON2_X", Number(Form::Button2.bounds.CenterX(), pixelRatio)) +
           Line("BUTTON2_Y", Number(Form::Button2.bounds.CenterY(), pixelRatio)) +
           Line("FILL_COLOR", Components(FillColor)) + Line("FILL_COLOR_HEX", Hexadecimal(FillColor)) +
           Line("NUMBER_COLOR", Components(NumberColor)) + Line("NUMBER_COLOR_HEX", Hexadecimal(NumberColor)) +
           Line("VERTICAL_RESERVE", std::to_string(VerticalReserve)) +
           Line("FORM_CAPTION", Quoted(Form::Window.caption)) + Line("BUTTON1_CAPTION", Quoted(Form::Button1.caption)) +
           Line("BUTTON2_CAPTION", Quoted(Form::Button2.caption)) + Line("SAVE_FILE_NAME", Quoted(SaveFileName));
}

} // namespace nomer::test
