"""A certificate that fails, one signed by a CA that no one trusts and one
that has expired: the shell's page names the reason and offers nothing but
"Try again", no way past the certificate, and it does not try again by
itself: the server counts no further handshake while the page stands. The
button and the network's return each try again, and the same page stands
while the certificate is still bad. The engine gives up the connections
under way for a while after a change of network, so an attempt may be
made again then; that is no failure to name, and no other page is put in
the way. With the good certificate back, the button, or reloading the page,
brings the panel."""

import time

import harness
from harness import run
from load_failure_page import (LIGHT_BACKGROUND, PANEL_URL, SENTENCES, TITLE, click_try_again,
                               looks_like_the_page, panel, report_after)

HOST = harness.PANEL_HOST


def settled_handshakes(e2e):
    """The count once it has not moved for 1.5 s: one attempt may take the
    engine more than one connection, the last of them a little later."""
    last, since, deadline = None, time.monotonic(), time.monotonic() + 20
    while True:
        now = e2e.handshakes.get(HOST, 0)
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= 1.5:
            return now
        assert time.monotonic() < deadline, f"handshakes still coming after 20 s: {now}"
        time.sleep(0.1)


def attempt(e2e, cause, what):
    """What `cause` does brings an attempt, then quiet; gives the handshakes
    it took."""
    before = e2e.handshakes.get(HOST, 0)
    cause()
    e2e.wait(lambda: e2e.handshakes.get(HOST, 0) > before, 15, f"the attempt of {what}")
    settled = settled_handshakes(e2e)
    time.sleep(4)
    assert e2e.handshakes.get(HOST, 0) == settled, (what, e2e.handshakes)
    return settled - before


def test(e2e):
    e2e.serve("/app/pexa-web", panel())
    for problem in ("untrusted", "expired"):
        e2e.bad_certificate(HOST, problem)
        seen = len(e2e.reports)
        app = e2e.start("probe")
        win = app.main_window()
        page = report_after(e2e, seen, lambda r: "shellPage" in r)
        assert page["heading"] == TITLE, page
        assert page["text"].split("\n\n") == [TITLE, SENTENCES["en"][problem],
                                              "Try again\n" + PANEL_URL], page
        assert (page["lang"], page["dir"]) == ("en", "ltr"), page
        assert page["controls"] == ["button:Try again"], page
        e2e.wait(lambda: looks_like_the_page(app.pixels(win), LIGHT_BACKGROUND), 10,
                 "the shell's page drawn")

        # Longer than the first two waits of the timed retries (2 s, 4 s).
        handshakes = settled_handshakes(e2e)
        time.sleep(8)
        assert e2e.handshakes.get(HOST, 0) == handshakes, (problem, e2e.handshakes)

        # One attempt; the engine may open a second connection for it.
        assert attempt(e2e, lambda: click_try_again(app, win), "the button") <= 2, problem
        assert looks_like_the_page(app.pixels(win), LIGHT_BACKGROUND), problem
        assert not any("panel" in r for r in e2e.reports[seen:]), e2e.reports[seen:]

        # A change of network is worth one more attempt; the page stands
        # meanwhile, with no other reason put in its place.
        def network_change():
            e2e.set_network_available(False)
            e2e.set_network_available(True)

        pages = len(e2e.reports)
        attempt(e2e, network_change, "the network change")
        assert looks_like_the_page(app.pixels(win), LIGHT_BACKGROUND), problem
        assert not any("shellPage" in r for r in e2e.reports[pages:]), e2e.reports[pages:]

        e2e.bad_certificate(HOST, None)
        if problem == "untrusted":
            click_try_again(app, win)
        else:
            app.key(win, "F5")  # reloading the shell's page is trying again
        arrived = report_after(e2e, seen, lambda r: "panel" in r, 15)
        assert arrived["panel"] == PANEL_URL, arrived
        app.close(win)
        assert app.wait_exit(20) == 0, app.stderr_text()


run(test)
