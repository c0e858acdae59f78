"""The download notice as a screen-reader user meets it: a notification named
after the file and described by its state, whose every button has a name and
works; cancelled from the keyboard, the focus stays in the notice; and a
notice that has the focus stays past its time, going once the focus left."""

import time

import a11y
from download_fixture import attachment, download_folder, serve_stalled
from harness import LINK_POSITIONS_SCRIPT, run

LINGER_SECONDS = 20
PAGE = ("<!doctype html><title>panel</title><style>a{display:block;height:60px;font-size:30px}"
        '</style><a id="stalled" href="/stalled.bin">stalled</a>'
        '<a id="csv" href="/report.csv">report</a><script>' + LINK_POSITIONS_SCRIPT + "</script>")


def test(e2e):
    download_folder(e2e)
    e2e.serve("/app/pexa-web", PAGE)
    serve_stalled(e2e)
    e2e.serve("/report.csv", b"month,total\n", "text/csv", headers=attachment("report.csv"))
    bus = e2e.session_bus()
    app = e2e.start(env=a11y.env(bus), unset=a11y.UNSET)
    rects = e2e.wait_for_report(lambda r: "rects" in r)["rects"]
    win = app.main_window()
    e2e.wait(lambda: app.is_maximized(win), 10, "the maximised window")
    app.click(win, *rects["stalled"])
    app.click(win, *rects["csv"])

    def notices():
        widgets = a11y.widgets(e2e, bus, app)
        return ({w["name"]: w for w in widgets if w["role"] == "notification"},
                [w for w in widgets if a11y.inside(w, "notification")])

    def both_shown():
        found, inside = notices()
        buttons = {w["name"] for w in inside if w["role"] == "push button"}
        return (found, inside) if {"stalled.bin", "report.csv"} <= set(found) \
            and "Open" in buttons else None
    found, inside = e2e.wait(both_shown, 20, "both notices")
    assert found["stalled.bin"]["description"] == "Downloading…", found
    assert found["report.csv"]["description"] == "Saved in Downloads", found
    stops = [w for w in inside if w["focusable"]]
    assert {w["name"] for w in stops} == {"Cancel", "Open", "Show in folder", "Dismiss"}, stops
    assert all(w["role"] == "push button" and w["enabled"] for w in stops), stops

    # Cancelled from the keyboard, the focus moves to the notice's Dismiss.
    assert a11y.focus(e2e, bus, app, "Cancel", within="notification")
    app.key(win, "space")

    def focused():
        return [w for w in notices()[1] if w["focused"]]
    e2e.wait(lambda: found_cancelled(notices()[0]), 20, "the cancellation")
    [stop] = e2e.wait(focused, 10, "the focus in the notice")
    assert stop["name"] == "Dismiss" and a11y.inside(stop, "notification", "stalled.bin"), stop

    # The focused notice outlives its time; the other one goes.
    time.sleep(LINGER_SECONDS + 4)
    assert set(notices()[0]) == {"stalled.bin"}, notices()[0]
    app.click(win, *rects["csv"][:1], rects["csv"][1] + 200)  # the page takes the focus
    e2e.wait(lambda: not notices()[0], 10, "the notice to go once the focus left")
    app.close(win)
    assert app.wait_exit(20) == 0, app.stderr_text()


def found_cancelled(found):
    notice = found.get("stalled.bin")
    return notice and notice["description"] == "The download was cancelled."


run(test)
