#!/usr/bin/env python3
"""Changes a property of a window many times over, as any other X client may: each change is an event for
every connection that listens to the window's properties, queued by the X server until that connection reads it.

Usage: property_changes.py WINDOW COUNT
Returns once the server has made all COUNT changes."""
import sys

import xlib

XA_STRING = 31
PROP_MODE_REPLACE = 0


def main():
    window, count = int(sys.argv[1], 0), int(sys.argv[2])
    x11, display = xlib.open_display()
    name = x11.XInternAtom(display, b"NOMER_TEST_CHANGES", 0)
    for change in range(count):
        value = str(change).encode()
        x11.XChangeProperty(display, window, name, XA_STRING, 8, PROP_MODE_REPLACE, value, len(value))
        if change % 1000 == 999:
            x11.XFlush(display)
    x11.XSync(display, 0)


if __name__ == "__main__":
    main()
