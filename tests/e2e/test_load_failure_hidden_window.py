"""No retries while the window is not shown: with the panel's server down and
the window minimised, the shell asks the server nothing, not even once it is
back; as soon as the window is shown again, it tries at once and the panel
appears."""

import time

from harness import run
from load_failure_page import LIGHT_BACKGROUND, PANEL_URL, looks_like_the_page, panel, report_after


def panel_requests(e2e):
    return [r for r in e2e.requests if r.path.startswith("/app/pexa-web")]


def test(e2e):
    e2e.serve("/app/pexa-web", panel())
    e2e.stop_server(443)
    app = e2e.start()
    win = app.main_window()
    e2e.wait(lambda: looks_like_the_page(app.pixels(win), LIGHT_BACKGROUND), 30,
             "the shell's page for the unreachable panel")
    app.minimize(win)
    e2e.start_server(443)
    # Longer than the first three timed waits (2, 4 and 8 s) together.
    time.sleep(16)
    assert panel_requests(e2e) == [], panel_requests(e2e)

    app.restore(win)
    restored = time.monotonic()
    arrived = report_after(e2e, 0, lambda r: "panel" in r, 10)
    assert arrived["panel"] == PANEL_URL, arrived
    # At once, not at a later timed retry.
    assert time.monotonic() - restored < 5, time.monotonic() - restored

    app.close(win)
    assert app.wait_exit(20) == 0, app.stderr_text()


run(test)
