"""The programs' widgets as the accessibility bus shows them (a11y_tool.py
under Debian's python3, which has pyatspi). A test that uses it starts the
program on a private session bus with the accessibility bridge on:

    bus = e2e.session_bus()
    app = e2e.start(env=a11y.env(bus), unset=a11y.UNSET)
"""

import json
import subprocess
from pathlib import Path

from harness import TOOL_TIMEOUT

TOOL = Path(__file__).resolve().parent / "a11y_tool.py"
PYTHON = "/usr/bin/python3"  # Debian's, with python3-gi and python3-pyatspi
UNSET = ("NO_AT_BRIDGE",)


def env(bus):
    return {"DBUS_SESSION_BUS_ADDRESS": bus}


def _run(e2e, bus, *args):
    return subprocess.run([PYTHON, str(TOOL), *map(str, args)],
                          env={**e2e.x_env, "DBUS_SESSION_BUS_ADDRESS": bus},
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          timeout=TOOL_TIMEOUT)


def widgets(e2e, bus, app):
    """The program's showing widgets: [{role, name, description, enabled,
    within, focusable, focused, x, y, width, height}], `within` its
    ancestors' [role, name] (see inside())."""
    result = _run(e2e, bus, app.pid, "widgets")
    if result.returncode != 0:
        raise RuntimeError("a11y_tool failed: " + result.stderr)
    return json.loads(result.stdout) or []


def inside(widget, role, name=None):
    """Whether `widget` (of widgets()) lies inside one of the role `role`
    (called `name`, if given)."""
    return any(r == role and (name is None or n == name) for r, n in widget["within"])


def press(e2e, bus, app, name, within=None):
    """Presses the showing push button `name` (inside a widget of the role
    `within`, if given); False when there is none."""
    return _run(e2e, bus, app.pid, "press", name, *([within] if within else [])).returncode == 0


def focus(e2e, bus, app, name, within=None):
    """Gives the showing push button `name` the keyboard focus; False when
    there is none."""
    return _run(e2e, bus, app.pid, "focus", name, *([within] if within else [])).returncode == 0


def document(e2e, bus, app):
    """The texts of the program's web documents: [{role, text}], in document
    order; empty while none is there yet."""
    result = _run(e2e, bus, app.pid, "document")
    if result.returncode != 0:
        raise RuntimeError("a11y_tool failed: " + result.stderr)
    return json.loads(result.stdout) or []
