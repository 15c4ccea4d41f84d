#pragma once

// Owners for the Win32 handles core/ and the window use, in the core's one vocabulary: LibraryHandle for the
// pointer-like ones (a kernel file handle, whose "none" is INVALID_HANDLE_VALUE, takes a UniqueDescriptor).

#include "core/LibraryHandle.h"

#include <windows.h>

#include <type_traits>

namespace nomer {

using UniqueFont = LibraryHandle<std::remove_pointer_t<HFONT>, DeleteObject>;
using UniqueMemoryDeviceContext = LibraryHandle<std::remove_pointer_t<HDC>, DeleteDC>;
using UniqueModule = LibraryHandle<std::remove_pointer_t<HMODULE>, FreeLibrary>;
// A process or thread handle, null where there is none.
using UniqueKernelObject = LibraryHandle<void, CloseHandle>;

} // namespace nomer
