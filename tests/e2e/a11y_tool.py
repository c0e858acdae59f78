"""Reads and presses a program's widgets through the accessibility bus
(AT-SPI), as a screen reader would. Run with Debian's python3, which has
pyatspi; the bus is the one that DBUS_SESSION_BUS_ADDRESS names.

    a11y_tool.py PID widgets        JSON list of {role, name, enabled, x, y, width,
                                    height} of the program's showing widgets
    a11y_tool.py PID press NAME     runs the first action of the showing push
                                    button called NAME; exit 1 when there is none
    a11y_tool.py PID document       JSON list of {role, text} of the nodes in the
                                    program's web documents, in document order
"""

import json
import sys

import pyatspi

from accessibility_client import descendants, text_of


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def showing(node):
    stack = [node]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        state = node.getState()
        if node.getRole() != pyatspi.ROLE_APPLICATION and not state.contains(pyatspi.STATE_SHOWING):
            continue
        yield node
        stack.extend(node.getChildAtIndex(i) for i in reversed(range(node.childCount)))


def main():
    pid, command = int(sys.argv[1]), sys.argv[2]
    app = application(pid)
    if app is None:
        print(json.dumps(None))
        return 0
    if command == "widgets":
        found = []
        for node in showing(app):
            try:
                box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                extents = {"x": box.x, "y": box.y, "width": box.width, "height": box.height}
            except NotImplementedError:
                extents = {}
            found.append({"role": node.getRoleName(), "name": node.name or "",
                          "enabled": node.getState().contains(pyatspi.STATE_SENSITIVE),
                          **extents})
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
    if command == "press":
        for node in showing(app):
            if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name == sys.argv[3]:
                node.queryAction().doAction(0)
                return 0
        return 1
    return 2


sys.exit(main())
