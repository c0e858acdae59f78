"""The main window on whichever desktop the harness runs (X11 with openbox,
weston, mutter), read where no X tool reaches: through the shell's own window
queries and what the desktop was told. The panel shows, the Persian title
arrives intact, the window opens maximised, restores to a 1280x800 content
area and does not shrink below 480x360, a dock can match it to the desktop
entry, and closing it ends the program with status 0."""

import configparser
import os
from pathlib import Path

from harness import PANEL_HOST, run

TITLE = ("\u0645\u0631\u0648\u0631\u06af\u0631 \u0648 \u062c\u0633\u062a\u200c"
         "\u0648\u062c\u0648\u06cc \u0648\u0628")
APP_ID = "io.orvik.desktop.pexa-web"


def desktop_entry():
    path = Path(os.environ["ORVIK_E2E_BUILD_DIR"]) / "packaging" / f"{APP_ID}.desktop"
    entry = configparser.ConfigParser(interpolation=None, strict=True)
    entry.optionxform = str
    entry.read(path, encoding="utf-8")
    return path.name.removesuffix(".desktop"), entry["Desktop Entry"]


def content_size(e2e):
    size = e2e.call("window.inner_size")["ok"]
    return size["width"], size["height"]


def test(e2e):
    e2e.serve("/app/pexa-web", "<!doctype html><title>panel</title>"
              + e2e.report_script("{loaded: location.href}") + e2e.control_script())
    app = e2e.start()
    report = e2e.wait_for_report(lambda r: "loaded" in r, 60)
    assert report["loaded"] == f"https://{PANEL_HOST}/app/pexa-web?standalone=1", report

    win = app.main_window()
    assert app.title_bytes(win) == TITLE.encode("utf-8")
    assert e2e.call("window.title") == {"ok": TITLE}
    entry_name, entry = desktop_entry()
    assert app.app_id(win) in (entry_name, entry["StartupWMClass"]), (
        app.app_id(win), entry_name, entry["StartupWMClass"])

    e2e.wait(lambda: app.is_maximized(win), 10, "the desktop to maximise the window")
    e2e.wait(lambda: e2e.call("window.is_maximized") == {"ok": True}, 10, "maximised")
    assert content_size(e2e)[0] > 1280, content_size(e2e)

    assert e2e.call("window.toggle_maximize") == {"ok": None}
    e2e.wait(lambda: e2e.call("window.is_maximized") == {"ok": False}, 10, "restored")
    e2e.wait(lambda: content_size(e2e) == (1280, 800), 10,
             f"a 1280x800 content area (now {content_size(e2e)})")
    assert not app.is_maximized(win)

    app.resize(win, 200, 100)
    e2e.wait(lambda: content_size(e2e) != (1280, 800), 10, "the resize")
    assert content_size(e2e) == (480, 360), content_size(e2e)

    app.close(win)
    assert app.wait_exit(20) == 0, app.stderr_text()


run(test)
