"""The main window as the X server sees it: the default address is requested,
the title's exact bytes, maximised, restored size, minimum size, and closing
it ends the program with status 0."""

from harness import PANEL_HOST, run

TITLE = ("\u0645\u0631\u0648\u0631\u06af\u0631 \u0648 \u062c\u0633\u062a\u200c"
         "\u0648\u062c\u0648\u06cc \u0648\u0628").encode("utf-8")


def test(e2e):
    assert len(TITLE) == 38 and TITLE[22:25] == b"\xe2\x80\x8c"
    e2e.serve("/app/pexa-web", "<!doctype html><title>panel</title>"
              + e2e.report_script("{loaded: location.href, shell: typeof __SHELL__}"))
    app = e2e.start()
    request = e2e.wait_for_request(lambda r: r.path.startswith("/app/"))
    assert (request.scheme, request.port, request.host, request.path) == (
        "https", 443, PANEL_HOST, "/app/pexa-web?standalone=1"), request
    report = e2e.wait_for_report(lambda r: "loaded" in r)
    assert report["loaded"] == f"https://{PANEL_HOST}/app/pexa-web?standalone=1"

    win = app.main_window()
    assert app.title_bytes(win) == TITLE
    e2e.wait(lambda: app.is_maximized(win), 10, "the window to be maximised")
    e2e.wait(lambda: app.geometry(win)[2] > 1280, 10, "the maximised width")

    app.set_maximized(win, False)
    e2e.wait(lambda: app.geometry(win)[2:] == (1280, 800), 10,
             f"the restored size 1280x800 (now {app.geometry(win)[2:]})")
    assert not app.is_maximized(win)

    assert "minimum size: 480 by 360" in app.normal_hints(win), app.normal_hints(win)
    app.resize(win, 200, 100)
    e2e.wait(lambda: app.geometry(win)[2:] != (1280, 800), 10, "the resize")
    width, height = app.geometry(win)[2:]
    assert (width, height) == (480, 360), (width, height)

    app.close(win)
    assert app.wait_exit(20) == 0, app.stderr_text()


run(test)
