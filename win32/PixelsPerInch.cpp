#include "win32/PixelsPerInch.h"

#include "core/FormDescription.h"

UINT PixelsPerInch(HWND window)
{
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    const FARPROC procedure = GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
    if (procedure != nullptr)
        if (const UINT dpi = reinterpret_cast<GetDpiForWindowFunction>(reinterpret_cast<void*>(procedure))(window))
            return dpi;
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : nomer::DesignPixelsPerInch;
}
