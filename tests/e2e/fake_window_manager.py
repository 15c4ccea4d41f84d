#!/usr/bin/env python3
"""Poses as an EWMH window manager on the screen $DISPLAY names that offers to tell window frames
(_NET_REQUEST_FRAME_EXTENTS) and answers as told, without framing, moving or mapping anything itself.

Usage: fake_window_manager.py [DELAY_MS:LEFT,RIGHT,TOP,BOTTOM ...]
The n-th request is answered after DELAY_MS with those _NET_FRAME_EXTENTS (negative numbers are sent as the
32-bit unsigned values they become); requests beyond the list, and all of them without one, get no answer.
Each request is written to standard output as it comes. Ready once _NET_SUPPORTING_WM_CHECK is set."""
import ctypes
import sys
import time

import xlib

XA_ATOM = 4
XA_CARDINAL = 6
XA_WINDOW = 33
PROP_MODE_REPLACE = 0
CLIENT_MESSAGE = 33
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19  # hears requests sent to the root without taking over its windows' mapping


class ClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", ClientMessageEvent), ("pad", ctypes.c_long * 24)]


ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


def parse_answer(text):
    delay, extents = text.split(":")
    sides = [int(side) for side in extents.split(",")]
    if len(sides) != 4:
        sys.exit(f"an answer needs four sides: {text}")
    return int(delay) / 1000, sides


def main():
    answers = [parse_answer(argument) for argument in sys.argv[1:]]
    x11, display = xlib.open_display(Event)
    x11.XSetErrorHandler.argtypes = [ERROR_HANDLER]
    # A window gone before its answer is not this program's failure: Xlib would otherwise end the process.
    ignore_errors = ERROR_HANDLER(lambda display, error: 0)
    x11.XSetErrorHandler(ignore_errors)
    root = x11.XDefaultRootWindow(display)
    request_frame_extents = x11.XInternAtom(display, b"_NET_REQUEST_FRAME_EXTENTS", 0)
    frame_extents = x11.XInternAtom(display, b"_NET_FRAME_EXTENTS", 0)

    def set_property(window, name, kind, values):
        data = (ctypes.c_long * len(values))(*values)  # format 32 is passed as longs
        x11.XChangeProperty(display, window, name, kind, 32, PROP_MODE_REPLACE, data, len(values))

    x11.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY_MASK)
    set_property(root, x11.XInternAtom(display, b"_NET_SUPPORTED", 0), XA_ATOM,
                 [request_frame_extents, frame_extents])
    # The root names itself as the manager's check window, last: from then on requests are heard.
    set_property(root, x11.XInternAtom(display, b"_NET_SUPPORTING_WM_CHECK", 0), XA_WINDOW, [root])
    x11.XSync(display, 0)

    requests = 0
    event = Event()
    while True:
        x11.XNextEvent(display, ctypes.byref(event))
        if event.type != CLIENT_MESSAGE or event.xclient.message_type != request_frame_extents:
            continue
        requests += 1
        print(f"request {requests} for window {event.xclient.window:#x}", flush=True)
        if requests > len(answers):
            continue
        delay, sides = answers[requests - 1]
        time.sleep(delay)  # the answer is late on purpose
        set_property(event.xclient.window, frame_extents, XA_CARDINAL, sides)
        x11.XSync(display, 0)


if __name__ == "__main__":
    main()
