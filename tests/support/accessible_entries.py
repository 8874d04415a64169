#!/usr/bin/env python3
"""Starts a program and lists the text entries of its accessibility tree, as a screen
reader sees them: one line "entry: <name>" each, in tree order.

Usage: accessible_entries.py DONE_FILE PROGRAM [ARGS...]
Runs inside its own D-Bus session (dbus-run-session), where the program's toolkit
registers with the accessibility bus. Once the program shows at least 74 entries (or
30 seconds pass) the list is printed and DONE_FILE is created, which tells the program
to leave; the exit code is the program's.
"""
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

ENTRY_ROLES = {Atspi.Role.TEXT, Atspi.Role.ENTRY, Atspi.Role.PASSWORD_TEXT}


def entries(node, found):
    try:
        if node.get_role() in ENTRY_ROLES:
            found.append(node.get_name())
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None:
                entries(child, found)
    except gi.repository.GLib.Error:
        pass  # a widget that went away while it was read
    return found


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except gi.repository.GLib.Error:
            pass
    return None


def main():
    done, command = sys.argv[1], sys.argv[2:]
    Atspi.init()
    env = dict(os.environ, NO_AT_BRIDGE="0")
    program = subprocess.Popen(command, env=env)
    found = []
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and program.poll() is None:
        app = application(program.pid)
        found = entries(app, []) if app is not None else []
        if len(found) >= 74:
            break
        time.sleep(0.5)
    for name in found:
        print("entry:", name, flush=True)
    open(done, "w").close()
    try:
        return program.wait(timeout=30)
    except subprocess.TimeoutExpired:
        program.kill()
        return 99


if __name__ == "__main__":
    sys.exit(main())
