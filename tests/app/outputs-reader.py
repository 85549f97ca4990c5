#!/usr/bin/python3
# "PlayOn->" as a screen reader reads it, through AT-SPI (Debian's
# python3-pyatspi): the program's one combo box that lists outputs.
#   outputs-reader.py entries   every entry, one a line
#   outputs-reader.py chosen    the entry the list shows
# Exits 1 when the program or the list is not in the accessibility tree.
import sys

import pyatspi


# Qt puts the entries in a list inside the combo box.
def entries(box):
    return [item.name for child in box if child is not None for item in child if item is not None]


def find_outputs():
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != "tallomir":
            continue
        for box in pyatspi.findAllDescendants(app, lambda o: o.getRole() == pyatspi.ROLE_COMBO_BOX):
            if any("(index= " in entry for entry in entries(box)):
                return box
    return None


def main():
    box = find_outputs()
    if box is None:
        print("outputs-reader: no output list in a program named tallomir", file=sys.stderr)
        return 1
    if sys.argv[1] == "entries":
        for name in entries(box):
            print(name)
    elif sys.argv[1] == "chosen":
        print(box.name)
    return 0


sys.exit(main())
