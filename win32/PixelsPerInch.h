#pragma once

#include <windows.h>

// A window's pixels per inch: per monitor where the system knows (Windows 10 and later), else the system's.
UINT PixelsPerInch(HWND window);
