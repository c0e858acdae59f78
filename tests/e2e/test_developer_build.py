"""A developer build (ORVIK_DEVELOPER) gives the panel's authors the web
inspector, from the context menu and by Ctrl+Shift+I, and writes the pages'
console messages, of every frame, to standard error, with control characters
made harmless. A release build has neither."""

import time

import a11y
from harness import run

PAGE = (
    "<!doctype html><title>panel</title><style>body{margin:0;height:100vh}</style>"
    "<iframe srcdoc=\"<script>console.error('from the frame')</script>\"></iframe>"
    "<script>"
    "console.warn('hello from the panel', {answer: 42});"
    "console.log('bell\\x07 and escape\\x1b[31m');"
    "fetch('/report', {method: 'POST', headers: {'Content-Type': 'application/json'},"
    "  body: JSON.stringify({loaded: true})});"
    "</script>")

LINES = (
    'console.warn https://panel.orvik.test: hello from the panel {"answer":42}',
    "console.log https://panel.orvik.test: bell? and escape?[31m",
    "console.error null: from the frame",
)


def menu_items(e2e, bus, app):
    return [w["name"] for w in a11y.widgets(e2e, bus, app) if w["role"] == "menu item"]


def test(e2e):
    e2e.serve("/app/pexa-web", PAGE)
    bus = e2e.session_bus()
    for variant, developer in (("developer", True), ("", False)):
        app = e2e.start(variant, env={**a11y.env(bus), "LANG": "C.UTF-8"}, unset=a11y.UNSET)
        win = app.main_window()
        e2e.wait_for_report(lambda r: r == {"loaded": True})
        e2e.wait(lambda: app.is_maximized(win), 10, "the maximised window")
        e2e.reports.clear()

        app.click(win, 600, 400, button=3)
        items = e2e.wait(lambda: menu_items(e2e, bus, app), 20, "the context menu")
        assert ("Inspect Element" in items) == developer, (variant, items)
        app.key(win, "Escape")
        e2e.wait(lambda: not menu_items(e2e, bus, app), 20, "the menu to close")

        # The inspector docks into the window, over a good part of its height.
        # What the window shows before is taken once it has settled (the menu
        # gone, the page painted).
        shots = [app.pixels(win)]

        def settled():
            shots.append(app.pixels(win))
            return shots[-1] == shots[-2]
        e2e.wait(settled, 20, "the window to settle", interval=0.5)
        before = shots[-1]
        app.key(win, "ctrl+shift+i")

        def changed_rows():
            return sum(1 for old, new in zip(before, app.pixels(win)) if old != new)
        if developer:
            e2e.wait(lambda: changed_rows() > len(before) // 5, 30, "the inspector")
        else:
            time.sleep(3)
            assert changed_rows() == 0, variant
        if developer:
            for line in LINES:
                e2e.wait(lambda: line in app.stderr_text().splitlines(), 20, line)
        else:
            assert "console." not in app.stderr_text(), app.stderr_text()
        app.close(win)
        assert app.wait_exit(20) == 0, app.stderr_text()


run(test)
