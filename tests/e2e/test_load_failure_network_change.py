"""Offline, in Persian, in the dark: with no network (no default route, so the
desktop's network monitor says there is none) and the panel's name not
resolving, the shell's page says in Persian, right to left, that the computer
is not connected, on the dark background of the desktop's dark theme. Native
commands are closed to it: every __SHELL__ request, also of the commands that
the shell's own local page may use, is refused, and nothing runs. Once the
timed retries have grown long, the network comes back: the monitor's report
brings the panel at once, long before the next timed retry would."""

import os
import time

import harness
from fake_speech import FakeSpeech
from harness import run
from load_failure_page import (BUTTON, DARK_BACKGROUND, PANEL_URL, SENTENCES, TITLE,
                               looks_like_the_page, panel, report_after)

HOST = harness.PANEL_HOST


def test(e2e):
    fake = FakeSpeech(e2e.root)
    e2e.serve("/app/pexa-web", panel())
    e2e.set_resolvable(HOST, False)
    app = e2e.start("probe", env={"LANG": "fa_IR.UTF-8", "GTK_THEME": "Adwaita:dark",
                                  **fake.env()})
    win = app.main_window()
    page = report_after(e2e, 0, lambda r: "shellPage" in r)
    first_failure = time.monotonic()  # about then, and not earlier
    assert page["text"].split("\n\n") == [TITLE, SENTENCES["fa"]["offline"],
                                          BUTTON["fa"] + "\n" + PANEL_URL], page
    assert (page["lang"], page["dir"], page["dark"]) == ("fa", "rtl", True), page
    assert page["origin"] == "null", page
    for name, outcome in page["invoke"].items():
        assert "err" in outcome, (name, outcome)
    assert fake.runs() == [], fake.runs()
    assert not os.path.exists("/tmp/orvik-update/x.AppImage")
    e2e.wait(lambda: looks_like_the_page(app.pixels(win), DARK_BACKGROUND), 10,
             "the shell's page drawn dark")

    # Timed retries come about 2, 6 and 14 s after the first failure, the
    # next one 16 s after that.
    time.sleep(max(0.0, first_failure + 15 - time.monotonic()))
    assert not any("panel" in r for r in e2e.reports), e2e.reports
    e2e.set_resolvable(HOST, True)
    e2e.set_network_available(True)
    back = time.monotonic()
    arrived = report_after(e2e, 0, lambda r: "panel" in r, 14)
    assert time.monotonic() - back < 5, time.monotonic() - back
    assert arrived["panel"] == PANEL_URL and arrived["name"] == {"ok": "Orvik-pexa-web"}, arrived

    app.close(win)
    assert app.wait_exit(20) == 0, app.stderr_text()


run(test)
