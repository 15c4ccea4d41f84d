#!/usr/bin/env python3
"""What a screen reader learns of a program through AT-SPI (pyatspi), found by its process ID.

Usage: accessibility.py tree PID          every object of the program: ROLE<tab>NAME<tab>focused or not
       accessibility.py press PID NAME    presses the push button NAME through its action, and prints the name
                                          of each object whose name changes within five seconds after it"""
import sys

import pyatspi
from gi.repository import GLib


def program_objects(pid):
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.get_process_id() == pid:
            yield from walk(application)


def role_name(node):
    # The same role, number 43, is "push button" to the at-spi2-core of Debian 12 and "button" to Debian 13's:
    # one name for both, so that the tests read the role, not the library's wording.
    return "push button" if node.getRole() == pyatspi.ROLE_PUSH_BUTTON else node.getRoleName()


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def main():
    command, pid = sys.argv[1], int(sys.argv[2])
    if command == "tree":
        for node in program_objects(pid):
            focused = node.getState().contains(pyatspi.STATE_FOCUSED)
            print(f"{role_name(node)}\t{node.name}\t{'focused' if focused else ''}")
        return
    buttons = [node for node in program_objects(pid)
               if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name == sys.argv[3]]
    if not buttons:
        sys.exit(f"no push button {sys.argv[3]}")

    def heard(event):
        if event.source.get_process_id() == pid:
            print(f"{role_name(event.source)}\t{event.source.name}", flush=True)

    pyatspi.Registry.registerEventListener(heard, "object:property-change:accessible-name")
    GLib.timeout_add(100, lambda: buttons[0].queryAction().doAction(0) and False)
    GLib.timeout_add(5000, lambda: pyatspi.Registry.stop())
    pyatspi.Registry.start()


main()
