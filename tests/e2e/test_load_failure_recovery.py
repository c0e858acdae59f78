"""The panel's server is down when the program starts: the window shows the
shell's own page (light, as the desktop's theme is here) in place of the
engine's bare error text, and once the server is back the panel appears by
itself, at the very address that failed, with __SHELL__ at work. Later the
server goes away under the running panel: the shell's page comes back the
same way, and so does the panel, finding its cookie and local storage as it
left them."""

from harness import run
from load_failure_page import (ACCENT, LIGHT_BACKGROUND, PANEL_URL, colour_box,
                               looks_like_the_page, panel)


def test(e2e):
    e2e.serve("/app/pexa-web", panel(watch=True))
    e2e.serve("/ping", "pong", "text/plain")
    e2e.stop_server(443)
    app = e2e.start()
    win = app.main_window()
    e2e.wait(lambda: looks_like_the_page(app.pixels(win), LIGHT_BACKGROUND), 30,
             "the shell's page for the unreachable panel")

    e2e.start_server(443)
    first = e2e.wait_for_report(lambda r: "panel" in r, 15)
    assert first["panel"] == PANEL_URL, first
    assert first["name"] == {"ok": "Orvik-pexa-web"}, first
    e2e.wait(lambda: colour_box(app.pixels(win), ACCENT) is None, 10, "the panel in the window")

    e2e.stop_server(443)
    e2e.wait(lambda: looks_like_the_page(app.pixels(win), LIGHT_BACKGROUND), 30,
             "the shell's page once the server has gone")
    e2e.start_server(443)
    second = e2e.wait_for_report(lambda r: "panel" in r and r is not first, 15)
    assert second == {"panel": PANEL_URL, "name": {"ok": "Orvik-pexa-web"},
                      "cookie": "session=kept", "storage": "kept"}, second

    app.close(win)
    assert app.wait_exit(20) == 0, app.stderr_text()


run(test)
