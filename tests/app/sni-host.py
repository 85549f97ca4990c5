#!/usr/bin/python3
"""A desktop's tray as a test needs one, on the test's private session bus.

  sni-host.py watcher FILE
      owns org.kde.StatusNotifierWatcher with a host registered, as a
      desktop's panel does, and writes to FILE the bus name of each item that
      registers, one a line; prints "watching" once it owns the name
  sni-host.py look NAME
      the item's look, one a line: its Status, its tooltip's title and text
      as one line (their lines joined by " | "), and a digest of its icon
  sni-host.py menu NAME
      the item's menu as a desktop shows it: one line per entry, its label
      (mnemonics taken out) and, for an entry with a mark, " [x]" or " [ ]"
  sni-host.py click NAME LABEL
      clicks the menu entry LABEL, as a desktop does (dbusmenu's Event)
  sni-host.py activate NAME
      a click on the icon itself (StatusNotifierItem's Activate)
"""
import hashlib
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
ITEM_PATH = "/StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
WATCHER_XML = """<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
</interface></node>"""


def watcher(path):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    items = []
    info = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]

    def call(connection, sender, _path, _interface, method, args, invocation):
        if method == "RegisterStatusNotifierItem":
            # An item names its service, or only its path: then it is the caller.
            name = args[0] if not args[0].startswith("/") else sender
            items.append(name)
            with open(path, "a") as out:
                out.write(name + "\n")
            connection.emit_signal(None, "/StatusNotifierWatcher", WATCHER, "StatusNotifierItemRegistered",
                                   GLib.Variant("(s)", (name,)))
        invocation.return_value(None)

    def get(_connection, _sender, _path, _interface, prop):
        return {"RegisteredStatusNotifierItems": GLib.Variant("as", items),
                "IsStatusNotifierHostRegistered": GLib.Variant("b", True),
                "ProtocolVersion": GLib.Variant("i", 0)}.get(prop)

    bus.register_object("/StatusNotifierWatcher", info, call, get, None)
    loop = GLib.MainLoop()

    def owned(*_):
        print("watching", flush=True)

    Gio.bus_own_name_on_connection(bus, WATCHER, Gio.BusNameOwnerFlags.NONE, owned, lambda *_: loop.quit())
    loop.run()


def call(bus, name, path, interface, method, args, reply_type=None):
    return bus.call_sync(name, path, interface, method, args,
                         GLib.VariantType.new(reply_type) if reply_type else None,
                         Gio.DBusCallFlags.NONE, 5000, None)


def prop(bus, name, path, interface, key):
    return call(bus, name, path, "org.freedesktop.DBus.Properties", "Get",
                GLib.Variant("(ss)", (interface, key)), "(v)").unpack()[0]


def look(bus, name):
    print(prop(bus, name, ITEM_PATH, ITEM, "Status"))
    _icon, _pixmaps, title, text = prop(bus, name, ITEM_PATH, ITEM, "ToolTip")
    print(" | ".join(line for line in (title + "\n" + text).split("\n") if line))
    pixmaps = prop(bus, name, ITEM_PATH, ITEM, "IconPixmap")
    digest = hashlib.sha1()
    for width, height, data in sorted(pixmaps):
        digest.update(b"%dx%d" % (width, height) + bytes(data))
    print(prop(bus, name, ITEM_PATH, ITEM, "IconName") or digest.hexdigest())


def entries(bus, name):
    menu = prop(bus, name, ITEM_PATH, ITEM, "Menu")
    _revision, layout = call(bus, name, menu, MENU, "GetLayout",
                             GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))").unpack()
    for child in layout[2]:
        number, props, _children = child
        if props.get("type") == "separator" or props.get("visible") is False:
            continue
        label = props.get("label", "").replace("__", "\0").replace("_", "").replace("\0", "_")
        yield menu, number, label, props


def menu(bus, name):
    for _menu, _number, label, props in entries(bus, name):
        mark = ""
        if props.get("toggle-type"):
            mark = " [x]" if props.get("toggle-state") == 1 else " [ ]"
        print(label + mark)


def click(bus, name, wanted):
    for path, number, label, _props in entries(bus, name):
        if label == wanted:
            call(bus, name, path, MENU, "Event",
                 GLib.Variant("(isvu)", (number, "clicked", GLib.Variant("i", 0), 0)))
            return
    sys.exit("no entry '%s' in the menu" % wanted)


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command == "watcher":
        watcher(args[0])
        return
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    if command == "look":
        look(bus, args[0])
    elif command == "menu":
        menu(bus, args[0])
    elif command == "click":
        click(bus, args[0], args[1])
    elif command == "activate":
        call(bus, args[0], ITEM_PATH, ITEM, "Activate", GLib.Variant("(ii)", (0, 0)))
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main()
