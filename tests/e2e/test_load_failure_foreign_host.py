"""The panel sends the window to a host of no trusted origin that cannot be
reached: the shell's page says so, but neither its button nor the shell by
itself tries that host again; the button offers the way back to the panel,
at the window's start address. Once the host can be reached, nothing has
gone there."""

import time

from harness import PANEL_HOST, run
from load_failure_page import PANEL_URL, SENTENCES, TITLE, panel, report_after

AWAY = "https://other.example.test:8443/away"
PAGE = f"""<!doctype html><title>panel</title><script>
fetch('/report', {{method: 'POST', body: JSON.stringify({{panel: location.href}})}})
  .then(() => {{ if (!sessionStorage.left) {{ sessionStorage.left = 1; location.href = '{AWAY}'; }} }});
</script>"""


def test(e2e):
    e2e.serve("/app/pexa-web", PAGE)
    e2e.serve("/away", panel())
    e2e.stop_server(8443)
    app = e2e.start("probe")
    win = app.main_window()
    page = report_after(e2e, 0, lambda r: "shellPage" in r, 30)
    assert page["text"].split("\n\n") == [TITLE, SENTENCES["en"]["unreachable"],
                                          "Back to the start page\n" + AWAY], page
    assert page["controls"] == ["button:Back to the start page"], page

    # The host comes back; the first two timed retries (2 s, 4 s) would have
    # gone there by now.
    e2e.start_server(8443)
    time.sleep(8)
    assert not [r for r in e2e.requests if r.path == "/away"], e2e.requests

    # The button: the panel again, at its start address.
    e2e.wait(lambda: app.is_maximized(win), 10, "the maximised window")
    seen = len(e2e.reports)
    box = page["button"]
    app.click(win, int(box["x"] + box["width"] / 2), int(box["y"] + box["height"] / 2))
    back = report_after(e2e, seen, lambda r: "panel" in r, 20)
    assert back["panel"] == PANEL_URL, back
    assert not [r for r in e2e.requests if r.path == "/away"], e2e.requests
    assert app.alive(), app.stderr_text()


run(test)
