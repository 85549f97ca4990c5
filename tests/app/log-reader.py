#!/usr/bin/python3
# A screen reader's view of Tallomir's log, through AT-SPI (Debian's
# python3-pyatspi): finds the program's multi-line text and reads it.
#   log-reader.py last-line        the newest message (the line before the
#                                  open last line), as read at the last character
#   log-reader.py text             the whole log
#   log-reader.py listen SECONDS   every text inserted into the log while it
#                                  listens, one announcement per line of output,
#                                  after a first line "listening"; waits up to
#                                  20 s for the program to appear
# Exits 1 when the program or its log is not in the accessibility tree.
import sys
import time

import pyatspi
from gi.repository import GLib


def find_log():
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != "tallomir":
            continue
        log = pyatspi.findDescendant(
            app, lambda o: o.getRole() == pyatspi.ROLE_TEXT and o.getState().contains(pyatspi.STATE_MULTI_LINE))
        if log is not None:
            return log
    return None


def main():
    log = find_log()
    # A listener may be started with the program: give it time to show its window.
    deadline = time.monotonic() + 20
    while log is None and sys.argv[1] == "listen" and time.monotonic() < deadline:
        time.sleep(0.2)
        log = find_log()
    if log is None:
        print("log-reader: no log of a program named tallomir", file=sys.stderr)
        return 1
    text = log.queryText()
    if sys.argv[1] == "text":
        sys.stdout.write(text.getText(0, -1))
    elif sys.argv[1] == "last-line":
        line, _, _ = text.getTextAtOffset(text.characterCount - 1, pyatspi.TEXT_BOUNDARY_LINE_START)
        print(line.rstrip("\n"))
    elif sys.argv[1] == "listen":
        def inserted(event):
            if event.source == log:
                print(repr(event.any_data), flush=True)
        pyatspi.Registry.registerEventListener(inserted, "object:text-changed:insert")
        print("listening", flush=True)
        GLib.timeout_add(int(float(sys.argv[2]) * 1000), pyatspi.Registry.stop)
        pyatspi.Registry.start()
    return 0


sys.exit(main())
