"""Reads and presses a program's widgets through the accessibility bus
(AT-SPI), as a screen reader would. Run with Debian's python3, which has
pyatspi; the bus is the one that DBUS_SESSION_BUS_ADDRESS names.

    a11y_tool.py PID widgets        JSON list of {role, name, description,
                                    enabled, within, focusable, focused, x, y,
                                    width, height} of the program's showing
                                    widgets; `within`: its ancestors' [role, name]
    a11y_tool.py PID press NAME [ROLE]
                                    runs the first action of the showing push
                                    button called NAME (inside a ROLE, if given);
                                    exit 1 when there is none
    a11y_tool.py PID focus NAME [ROLE]
                                    gives that push button the keyboard focus
    a11y_tool.py PID document       JSON list of {role, text} of the nodes in the
                                    program's web documents, in document order
"""

import json
import sys

import pyatspi
from gi.repository import GLib

from accessibility_client import descendants, text_of


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def showing(node):
    """(node, its ancestors' (role, name)) for each showing node, in tree order.
    A node that goes while it is read (a notice going by itself) is left out."""
    stack = [(node, ())]
    while stack:
        node, within = stack.pop()
        if node is None:
            continue
        try:
            state = node.getState()
            if node.getRole() != pyatspi.ROLE_APPLICATION \
                    and not state.contains(pyatspi.STATE_SHOWING):
                continue
            inner = within + ((node.getRoleName(), node.name or ""),)
            children = [node.getChildAtIndex(i) for i in reversed(range(node.childCount))]
        except GLib.GError:
            continue
        yield node, within
        stack.extend((child, inner) for child in children)


def button(app, name, role):
    for node, within in showing(app):
        if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name == name \
                and (role is None or role in (r for r, _ in within)):
            return node
    return None


def main():
    pid, command = int(sys.argv[1]), sys.argv[2]
    app = application(pid)
    if app is None:
        print(json.dumps(None))
        return 0
    if command == "widgets":
        found = []
        for node, within in showing(app):
            try:
                try:
                    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                    extents = {"x": box.x, "y": box.y, "width": box.width, "height": box.height}
                except NotImplementedError:
                    extents = {}
                state = node.getState()
                found.append({"role": node.getRoleName(), "name": node.name or "",
                              "description": node.description or "",
                              "enabled": state.contains(pyatspi.STATE_SENSITIVE),
                              "within": list(within),
                              "focusable": state.contains(pyatspi.STATE_FOCUSABLE),
                              "focused": state.contains(pyatspi.STATE_FOCUSED), **extents})
            except GLib.GError:
                continue
        print(json.dumps(found))
        return 0
    if command == "document":
        found = []
        for document in descendants(app):
            if document.getRole() == pyatspi.ROLE_DOCUMENT_WEB:
                found.extend({"role": node.getRoleName(), "text": text_of(node)}
                             for node in descendants(document))
        print(json.dumps(found))
        return 0
    if command in ("press", "focus"):
        node = button(app, sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else None)
        if node is None:
            return 1
        if command == "press":
            node.queryAction().doAction(0)
        else:
            node.queryComponent().grabFocus()
        return 0
    return 2


sys.exit(main())
