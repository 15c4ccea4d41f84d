#!/usr/bin/env python3
"""Poses as a desktop portal backend's file chooser (org.freedesktop.impl.portal.FileChooser) on the session
bus, for the real xdg-desktop-portal in front of it: each SaveFile request it receives is answered as a user
who typed the next name of the list into the dialog (in FOLDER), and the name the dialog was asked to offer
(the request's current_name option) is written to standard output, a line a request.
A user takes a while to answer; this answers once the program listens for the portal's answer (its match rule
for the request's Response is on the bus): Qt 6.4 subscribes only after its call returns, and would miss an
answer given at once.

Usage: fake_file_chooser.py BUS_NAME FOLDER NAME...
Requests beyond the list are cancelled. Ready once BUS_NAME is owned."""
import os
import sys
import time
import urllib.parse

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

INTERFACE = "org.freedesktop.impl.portal.FileChooser"
RESPONSE_SUCCESS, RESPONSE_CANCELLED = 0, 1
ANSWER_LIMIT_SECONDS = 10


def text_of(value):
    """current_name is a string; a byte-string form is read as the file-name bytes it holds."""
    if isinstance(value, dbus.Array):
        return bytes(value).rstrip(b"\0").decode("utf-8", "replace")
    return str(value)


class FileChooser(dbus.service.Object):
    def __init__(self, bus, folder, names):
        super().__init__(bus, "/org/freedesktop/portal/desktop")
        self.bus = bus
        self.folder = folder
        self.names = list(names)

    @dbus.service.method(INTERFACE, in_signature="osssa{sv}", out_signature="ua{sv}",
                         async_callbacks=("reply", "error"))
    def SaveFile(self, handle, app_id, parent_window, title, options, reply, error):
        print(text_of(options.get("current_name", "")), flush=True)
        if self.names:
            uri = "file://" + urllib.parse.quote(os.path.join(self.folder, self.names.pop(0)))
            answer = (dbus.UInt32(RESPONSE_SUCCESS), dbus.Dictionary({"uris": dbus.Array([uri], signature="s")},
                                                                      signature="sv"))
        else:
            answer = (dbus.UInt32(RESPONSE_CANCELLED), dbus.Dictionary({}, signature="sv"))
        deadline = time.monotonic() + ANSWER_LIMIT_SECONDS

        def answer_when_heard():
            if self.response_heard(handle) or time.monotonic() > deadline:
                reply(*answer)
                return False
            return True

        GLib.timeout_add(20, answer_when_heard)

    def response_heard(self, handle):
        """Whether some connection's match rule takes the Response signal of the frontend's request."""
        bus_driver = self.bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
        rules = bus_driver.GetAllMatchRules(dbus_interface="org.freedesktop.DBus.Debug.Stats")
        return any(f"path='{handle}'" in rule and "interface='org.freedesktop.portal.Request'" in rule
                   for connection_rules in rules.values() for rule in connection_rules)


def main():
    bus_name, folder, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    chooser = FileChooser(bus, folder, names)
    owned = dbus.service.BusName(bus_name, bus, do_not_queue=True)
    GLib.MainLoop().run()
    del chooser, owned


main()
