#pragma once

#include <windows.h>

#include <functional>

class TForm1;

// What a test changes on the form before it is shown (a failing serial source or save dialog); nothing for the
// program itself.
using FormSetup = std::function<void(TForm1&)>;

// The entry sequence on Windows: the common controls, the window with FormCreate, then the message loop until
// the window closes. Returns the exit code; an error before the loop is shown in a box of its own.
int RunApplication(HINSTANCE instance, int show, const FormSetup& setup = {});
