"""The .tar.gz as a user would use it: unpacked into a folder of the user's
choice, far from any installation prefix, its program starts on the harness's
desktop (X11, or Wayland under weston) and shows the panel page, in a window
that the package's own desktop entry describes (title, and the window class or
app id that ties it to the entry). With the panel out of reach it shows the
shell's page in Persian or English after the locale (X11: read through the
accessibility bus), so it finds its catalogues in the unpacked tree.

Environment: ORVIK_TGZ, ORVIK_E2E_DIR (the folder of harness.py),
ORVIK_PANEL_URL (the panel address the package was built with).
"""

import configparser
import os
import subprocess
import sys
from pathlib import Path
from urllib.parse import urlsplit

sys.path.insert(0, os.environ["ORVIK_E2E_DIR"])
import harness  # noqa: E402
import error_page_languages  # noqa: E402

APP_ID = "io.orvik.desktop.pexa-web"
PANEL_URL = os.environ["ORVIK_PANEL_URL"]


def desktop_entry(tree):
    entry = configparser.ConfigParser(interpolation=None, strict=True)
    entry.optionxform = str
    entry.read(tree / f"share/applications/{APP_ID}.desktop", encoding="utf-8")
    return entry["Desktop Entry"]


def test(e2e):
    tgz = e2e.root / "package.tar.gz"
    tgz.write_bytes(TGZ_BYTES)
    folder = e2e.home / "Programs" / "from the web"
    folder.mkdir(parents=True)
    subprocess.run(["tar", "-xzf", str(tgz), "-C", str(folder)], check=True,
                   timeout=harness.TOOL_TIMEOUT)
    (tree,) = folder.iterdir()
    entry = desktop_entry(tree)
    program = tree / "bin" / entry["Exec"].split()[0]
    # The harness starts whatever ORVIK_E2E_PROGRAM names: here the unpacked copy.
    os.environ["ORVIK_E2E_PROGRAM"] = str(program)

    panel = urlsplit(PANEL_URL)
    e2e.serve(panel.path, "<!doctype html><title>panel</title>"
              + e2e.report_script("{loaded: location.href}"))
    app = e2e.start()
    assert Path(f"/proc/{app.pid}/exe").resolve() == program.resolve(), "the unpacked program runs"

    report = e2e.wait_for_report(lambda r: "loaded" in r, timeout=60)
    assert report["loaded"] == PANEL_URL, report

    win = app.main_window()
    assert app.title_bytes(win).decode("utf-8") == entry["Name[fa]"]
    # What a dock matches to the desktop entry: the X11 class or the Wayland app id.
    assert app.app_id(win) in (APP_ID, entry["StartupWMClass"]), app.app_id(win)

    app.close(win)
    assert app.wait_exit(20) == 0, app.stderr_text()

    if e2e.compositor == "x11":
        error_page_languages.check(e2e, lambda env, unset: e2e.start(env=env, unset=unset))


if __name__ == "__main__":
    panel = urlsplit(PANEL_URL)
    if panel.scheme != "https" or panel.hostname not in harness.HOSTS:
        harness.skip(f"the package shows {PANEL_URL!r}, which the harness does not serve")
    # Read before the harness lays its private /tmp over a build tree that may lie there.
    TGZ_BYTES = Path(os.environ["ORVIK_TGZ"]).read_bytes()
    harness.run(test)
