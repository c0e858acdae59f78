"""What a screen-reader user relies on: with a real session bus, the
accessibility bus that it starts, and the web process inside bubblewrap, an
accessibility client finds the main window by its title and reads the
panel's heading from the page's document."""

import json
import os
import subprocess

from harness import TOOL_TIMEOUT, run, skip

CLIENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "accessibility_client.py")
# Debian's python3-pyatspi belongs to this interpreter, not to another
# python3 that may come first on the path.
SYSTEM_PYTHON = "/usr/bin/python3"
HEADING = "Orvik panel heading"
BWRAP = "/usr/bin/bwrap"


def test(e2e):
    if subprocess.run([SYSTEM_PYTHON, "-c", "import pyatspi"], stdout=subprocess.DEVNULL,
                      stderr=subprocess.DEVNULL, timeout=TOOL_TIMEOUT).returncode != 0:
        skip(f"{SYSTEM_PYTHON} cannot import pyatspi (python3-pyatspi)")
    e2e.serve("/app/pexa-web", f"<!doctype html><title>panel</title><h1>{HEADING}</h1>"
              "<p>Some text.</p>" + e2e.report_script("{shown: true}"))
    bus = e2e.session_bus()
    env = {"DBUS_SESSION_BUS_ADDRESS": bus}
    app = e2e.start(env=env, unset=("NO_AT_BRIDGE",))
    window = app.main_window()
    e2e.wait_for_report(lambda r: r == {"shown": True})
    pid, ancestors = e2e.wait(app.web_process, 30, "the web process")
    assert any(os.readlink(f"/proc/{p}/exe") == BWRAP for p in ancestors), app.stderr_text()

    title = app.title_bytes(window).decode("utf-8")
    client = subprocess.run([SYSTEM_PYTHON, CLIENT, title, "40"],
                            env={**e2e.program_env(env), "PYTHONPATH": ""},
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            timeout=60)
    lines = client.stdout.strip().splitlines()
    assert client.returncode == 0 and lines, (client.stdout, client.stderr, app.stderr_text())
    found = json.loads(lines[-1])
    assert found["window"] == title, found
    assert found["role"] == "frame", found
    assert HEADING in found["headings"], found
    assert "desktop services that cannot work" not in app.stderr_text(), app.stderr_text()

    app.close(window)
    assert app.wait_exit(20) == 0, app.stderr_text()


run(test)
