#!/usr/bin/python3
"""Drags files onto a point of the screen from a window of its own, as a file
manager would (XDND), then drops them.

    drag-files.py X Y PATH...
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

x, y = int(sys.argv[1]), int(sys.argv[2])
paths = sys.argv[3:]
COPY = Gdk.DragAction.COPY

window = Gtk.Window()
window.set_default_size(60, 40)
window.move(0, 0)
source = Gtk.Button(label="files")
window.add(source)
source.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], COPY)
source.drag_source_add_uri_targets()
source.connect("drag-data-get", lambda w, ctx, data, info, t: data.set_uris([GLib.filename_to_uri(p) for p in paths]))
source.connect("drag-end", lambda *a: GLib.timeout_add(200, Gtk.main_quit))
window.show_all()
state = {}


def begin():
    targets = Gtk.TargetList.new([])
    targets.add_uri_targets(0)
    state["ctx"] = source.drag_begin_with_coordinates(targets, COPY, 1, None, 10, 10)
    GLib.timeout_add(200, move)
    return False


def move():
    ctx = state["ctx"]
    dest, proto = Gdk.drag_find_window_for_screen(ctx, window.get_window(), window.get_screen(), x, y)
    for step in range(3):
        Gdk.drag_motion(ctx, dest, proto, x + step, y, COPY, COPY, Gdk.CURRENT_TIME)
    GLib.timeout_add(400, drop)
    return False


def drop():
    Gdk.drag_drop(state["ctx"], Gdk.CURRENT_TIME)
    return False


GLib.timeout_add(300, begin)
GLib.timeout_add(10000, lambda: sys.exit("no drag end within 10 s"))
Gtk.main()
