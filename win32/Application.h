#pragma once

#include "core/SerialNumber.h"

#include <windows.h>

// The entry sequence on Windows: the common controls, the window with FormCreate, its number from source,
// then the message loop until the window closes. Returns the exit code; an error before the loop is shown
// in a box of its own.
int RunApplication(HINSTANCE instance, int show, nomer::SerialSource source = nomer::DriveCSerialReader());
