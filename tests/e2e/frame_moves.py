#!/usr/bin/env python3
"""Writes where each top-level window on the screen $DISPLAY names is mapped and moved, as the X server tells
any client that listens to the root window's children (a window manager's frames are those children).

Usage: frame_moves.py
Writes "ready" once it listens, then a line "map WINDOW X Y" or "configure WINDOW X Y" for each event, the
window in hexadecimal and X, Y where it is on the screen then."""
import ctypes

import xlib

CREATE_NOTIFY = 16
MAP_NOTIFY = 19
CONFIGURE_NOTIFY = 22
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19


# XCreateWindowEvent and XConfigureEvent begin alike: the window, then where it is.
class PlacedEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("x", ctypes.c_int), ("y", ctypes.c_int)]


class MapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xplaced", PlacedEvent), ("xmap", MapEvent),
                ("pad", ctypes.c_long * 24)]


def main():
    x11, display = xlib.open_display(Event)
    x11.XSelectInput(display, x11.XDefaultRootWindow(display), SUBSTRUCTURE_NOTIFY_MASK)
    x11.XSync(display, 0)
    print("ready", flush=True)
    event = Event()
    places = {}  # where each window is, as the events so far tell: a map event carries no place
    while True:
        x11.XNextEvent(display, ctypes.byref(event))
        if event.type in (CREATE_NOTIFY, CONFIGURE_NOTIFY):
            places[event.xplaced.window] = (event.xplaced.x, event.xplaced.y)
            if event.type == CONFIGURE_NOTIFY:
                print(f"configure {event.xplaced.window:#x} {event.xplaced.x} {event.xplaced.y}", flush=True)
        elif event.type == MAP_NOTIFY and event.xmap.window in places:
            x, y = places[event.xmap.window]
            print(f"map {event.xmap.window:#x} {x} {y}", flush=True)


if __name__ == "__main__":
    main()
