"""A server that completes the secure connection, takes the request and then
sends nothing: the window does not stay blank. Once the load has gone without
an answer for the shell's limit (shortened in this build of the program,
probe-short-wait), the shell shows its page saying that the server is taking
too long, and tries again by itself; once the server answers, the panel
appears at the address that failed."""

from harness import run
from load_failure_page import PANEL_URL, SENTENCES, panel, report_after


def test(e2e):
    e2e.serve("/app/pexa-web", "", stall=True)
    e2e.set_network_available(True)
    app = e2e.start("probe-short-wait")
    page = report_after(e2e, 0, lambda r: "shellPage" in r, 60)
    assert page["text"].split("\n\n")[1:] == [SENTENCES["en"]["timed out"],
                                              "Try again\n" + PANEL_URL], page
    assert [r for r in e2e.requests if r.path.startswith("/app/pexa-web")], \
        "the server never got the request"

    e2e.serve("/app/pexa-web", panel())
    arrived = report_after(e2e, 0, lambda r: "panel" in r, 30)
    assert arrived["panel"] == PANEL_URL, arrived
    assert app.alive(), app.stderr_text()


run(test)
