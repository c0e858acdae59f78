"""The web process killed under the real program: the shell keeps running and
the main window loads its target page again, also when the page had
navigated elsewhere before the crash; after three reloads within a minute it
stays on the crashed page instead of looping, and still answers."""

import os
import signal
import time

from harness import descendants, run

# The first visit moves on to another page of the panel host.
PANEL_PAGE = """<!doctype html><title>panel</title><script>
fetch('/report', {method: 'POST', body: JSON.stringify({page: 'panel'})}).then(() => {
  if (!localStorage.moved) { localStorage.moved = '1'; location = '/elsewhere'; }
});
</script>"""
ELSEWHERE_PAGE = """<!doctype html><title>elsewhere</title><script>
fetch('/report', {method: 'POST', body: JSON.stringify({page: 'elsewhere'})});
</script>"""


def web_processes(app):
    result = []
    for pid in descendants(app.pid):
        try:
            if os.readlink(f"/proc/{pid}/exe").endswith("/WebKitWebProcess"):
                result.append(pid)
        except OSError:
            pass
    return result


def test(e2e):
    e2e.serve("/app/pexa-web", PANEL_PAGE)
    e2e.serve("/elsewhere", ELSEWHERE_PAGE)
    app = e2e.start()
    win = app.main_window()
    loads = lambda page: [r for r in e2e.reports if r.get("page") == page]  # noqa: E731
    e2e.wait(lambda: loads("elsewhere"), 30, "the page the panel moved on to")

    # The first crash hits the other page; each reload brings the target page.
    for crash in range(1, 4):
        victims = e2e.wait(lambda: web_processes(app), 30, "a web process")
        before = len(loads("panel"))
        for pid in victims:
            os.kill(pid, signal.SIGKILL)
        e2e.wait(lambda: len(loads("panel")) > before, 30, f"the reload after crash {crash}")
        assert app.alive(), app.stderr_text()
    assert len(loads("elsewhere")) == 1, e2e.reports

    # A fourth crash within the minute: no reload, the shell stays up.
    before = len(e2e.reports)
    for pid in e2e.wait(lambda: web_processes(app), 30, "a web process"):
        os.kill(pid, signal.SIGKILL)
    e2e.wait(lambda: "not reloading" in app.stderr_text(), 20, "the shell to give up reloading")
    time.sleep(3)
    assert len(e2e.reports) == before, e2e.reports[before:]
    assert app.alive() and app.windows() == [win], app.stderr_text()
    assert app.stderr_text().count("reloading the page") == 3, app.stderr_text()

    # The window still works for the user: closing it ends the program normally.
    app.close(win)
    assert app.wait_exit(20) == 0, app.stderr_text()


run(test)
