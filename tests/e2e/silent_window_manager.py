#!/usr/bin/env python3
"""Makes the X server look as if an EWMH window manager ran that offers to tell window frames
(_NET_REQUEST_FRAME_EXTENTS) but never answers: the root window names itself as the manager's check window.
The properties stay after this ends; nothing answers requests."""
import ctypes
import ctypes.util
import sys

XA_ATOM = 4
XA_WINDOW = 33
PROP_MODE_REPLACE = 0


def main():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                    ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the display")
    root = x11.XDefaultRootWindow(display)

    def set_property(name, kind, values):
        data = (ctypes.c_ulong * len(values))(*values)  # format 32 is passed as longs
        x11.XChangeProperty(display, root, x11.XInternAtom(display, name, 0), kind, 32, PROP_MODE_REPLACE,
                            data, len(values))

    set_property(b"_NET_SUPPORTING_WM_CHECK", XA_WINDOW, [root])
    set_property(b"_NET_SUPPORTED", XA_ATOM, [x11.XInternAtom(display, b"_NET_REQUEST_FRAME_EXTENTS", 0),
                                              x11.XInternAtom(display, b"_NET_FRAME_EXTENTS", 0)])
    x11.XCloseDisplay(display)  # flushes


if __name__ == "__main__":
    main()
