#pragma once

// Owners for the Win32 handles core/ and the window use: each closes its handle exactly once.

#include <windows.h>

#include <memory>
#include <type_traits>

namespace nomer {

struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
struct DeviceContextDeleter {
    void operator()(HDC context) const { DeleteDC(context); }
};
struct KernelHandleDeleter {
    void operator()(HANDLE handle) const
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};

struct ModuleDeleter {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};

using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;
using UniqueBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDeleter>;
using UniqueMemoryDeviceContext = std::unique_ptr<std::remove_pointer_t<HDC>, DeviceContextDeleter>;
using UniqueKernelHandle = std::unique_ptr<void, KernelHandleDeleter>;
using UniqueModule = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleDeleter>;

// Puts an object into a device context for one scope and restores the one it replaced.
class ScopedSelection {
public:
    ScopedSelection(HDC context, HGDIOBJ object) : context_(context), previous_(SelectObject(context, object)) {}
    ScopedSelection(const ScopedSelection&) = delete;
    ScopedSelection& operator=(const ScopedSelection&) = delete;
    ~ScopedSelection()
    {
        if (previous_ != nullptr && previous_ != HGDI_ERROR)
            SelectObject(context_, previous_);
    }

private:
    HDC context_;
    HGDIOBJ previous_;
};

} // namespace nomer
