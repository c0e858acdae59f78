"""Closing the window while a download runs asks "Downloads are in progress.
Quit anyway?" first, with Cancel as the default answer: Cancel (Enter) keeps
the window and the download, Quit ends the program as before, and nothing of
the download is left. An end that the application asks for itself (the
update hand-off's exit) does not ask, nor wait for a question asked before."""

import subprocess

import a11y
from download_fixture import download_folder, serve_stalled
from harness import LINK_POSITIONS_SCRIPT, run

QUESTION = "Downloads are in progress. Quit anyway?"
# A download link: clicked, it leaves the page's requests alone (a link to an
# attachment would start a navigation, which stops them).
PAGE = ("<!doctype html><title>panel</title><style>a{display:block;height:60px;font-size:30px}"
        '</style><a id="stalled" download href="/stalled.bin">stalled</a><script>'
        + LINK_POSITIONS_SCRIPT + "</script>")

# Hands an installer over once the test serves /go.
HAND_OFF = """<script>
(async () => {
  while (!(await fetch('/go', {cache: 'no-store'})).ok) {
    await new Promise((ok) => setTimeout(ok, 200));
  }
  const installer = '#!/bin/sh\\nexit 0\\n';
  await __SHELL__.invoke('orvik_update_begin',
                         {filename: 'Setup.AppImage', total: installer.length});
  await __SHELL__.invoke('orvik_update_chunk', {data: btoa(installer)});
  await __SHELL__.invoke('orvik_update_install');
})();
</script>"""


def labels(e2e, bus, app):
    return [w["name"] for w in a11y.widgets(e2e, bus, app) if w["role"] == "label"]


def start_stalled_download(e2e, bus):
    app = e2e.start(env=a11y.env(bus), unset=a11y.UNSET)
    rects = e2e.wait_for_report(lambda r: "rects" in r)["rects"]
    e2e.reports.clear()
    win = app.main_window()
    e2e.wait(lambda: app.is_maximized(win), 10, "the maximised window")
    app.click(win, *rects["stalled"])
    e2e.wait(lambda: written(e2e), 20, "the download being written")
    return app, win


def written(e2e):
    return [p for p in (e2e.home / "Downloads").iterdir()
            if p.name.startswith("stalled.bin.") and p.stat().st_size > 0]


def test(e2e):
    downloads = download_folder(e2e)
    e2e.serve("/app/pexa-web", PAGE)
    serve_stalled(e2e)
    bus = e2e.session_bus()

    app, win = start_stalled_download(e2e, bus)
    app.close(win)
    e2e.wait(lambda: QUESTION in labels(e2e, bus, app), 20, "the question")
    # Enter takes the default answer, in the question that has the focus.
    subprocess.run(["xdotool", "key", "Return"], env=e2e.x_env, check=True, timeout=30)
    e2e.wait(lambda: QUESTION not in labels(e2e, bus, app), 20, "the question to go")
    assert app.alive() and app.windows() == [win], app.stderr_text()
    assert written(e2e), list(downloads.iterdir())
    assert a11y.press(e2e, bus, app, "Cancel", within="notification"), "the download runs on"
    e2e.wait(lambda: "The download was cancelled." in labels(e2e, bus, app), 20,
             "the cancellation in the notice")
    e2e.wait(lambda: list(downloads.iterdir()) == [], 10, "nothing of it to be left")

    # Asked again while one runs, Quit ends the program, and the download
    # leaves nothing.
    app.kill()
    app, win = start_stalled_download(e2e, bus)
    app.close(win)
    e2e.wait(lambda: QUESTION in labels(e2e, bus, app), 20, "the question")
    assert a11y.press(e2e, bus, app, "Quit", within="alert")
    assert app.wait_exit(20) == 0, app.stderr_text()
    e2e.wait(lambda: list(downloads.iterdir()) == [], 10, "nothing of the download to be left")

    # The update hand-off's exit ends the program without asking, and also
    # while the question waits for an answer.
    e2e.serve("/app/pexa-web", PAGE + HAND_OFF)
    for asked in (False, True):
        app, win = start_stalled_download(e2e, bus)
        if asked:
            app.close(win)
            e2e.wait(lambda: QUESTION in labels(e2e, bus, app), 20, "the question")
        e2e.serve("/go", "")
        assert app.wait_exit(20) == 0, app.stderr_text()
        e2e.unserve("/go")
        e2e.wait(lambda: list(downloads.iterdir()) == [], 10, "nothing of the download left")

run(test)
