"""The window's keys: F5 and Ctrl+R reload the page, Ctrl+Shift+R reloads it
past the cache; Ctrl+plus, Ctrl+minus and Ctrl+0 zoom the page, and the level
holds across a restart; Ctrl+P opens the print dialog."""

from harness import run

PANEL = "/app/pexa-web"
PAGE = ("<!doctype html><title>panel</title><input id=field autofocus>"
        "<script>"
        "function report() { fetch('/report', {method: 'POST', headers: {'Content-Type': "
        "'application/json'}, body: JSON.stringify({width: innerWidth, at: performance.now()})}); }"
        "addEventListener('load', report); addEventListener('resize', report);"
        "</script>")


def panel_loads(e2e):
    return [r for r in e2e.requests if r.path.startswith(PANEL)]


def test(e2e):
    e2e.serve(PANEL, PAGE)
    app = e2e.start()
    plain_width = e2e.wait_for_report(lambda r: "width" in r)["width"]
    win = app.main_window()
    e2e.wait(lambda: app.is_maximized(win), 10, "the maximised window")
    plain_width = e2e.wait_for_report(lambda r: r["width"] > 1280)["width"]

    for keys, bypass in ((["F5"], False), (["ctrl+r"], False), (["ctrl+shift+r"], True)):
        before = len(panel_loads(e2e))
        app.key(win, *keys)
        e2e.wait(lambda: len(panel_loads(e2e)) > before, 20, f"a reload on {keys}")
        headers = {k.lower(): v for k, v in panel_loads(e2e)[-1].headers.items()}
        cache = headers.get("cache-control", "") + " " + headers.get("pragma", "")
        assert ("no-cache" in cache) == bypass, (keys, cache)

    # Two steps up: the page's CSS width shrinks by the zoom factor (1.25).
    app.key(win, "ctrl+plus", "ctrl+plus")
    zoomed = e2e.wait_for_report(lambda r: abs(r["width"] * 1.25 - plain_width) <= 2)
    app.close(win)
    assert app.wait_exit(20) == 0, app.stderr_text()

    e2e.reports.clear()
    app = e2e.start()
    win = app.main_window()
    e2e.wait(lambda: app.is_maximized(win), 10, "the maximised window")
    e2e.wait_for_report(lambda r: r["width"] == zoomed["width"], 20)

    app.key(win, "ctrl+minus")
    e2e.wait_for_report(lambda r: abs(r["width"] * 1.1 - plain_width) <= 2)
    app.key(win, "ctrl+0")
    e2e.wait_for_report(lambda r: r["width"] == plain_width)

    app.key(win, "ctrl+p")
    e2e.wait(lambda: len(app.windows()) == 2, 20, "the print dialog")
    app.key(app.windows()[-1] if app.windows()[-1] != win else app.windows()[0], "Escape")
    e2e.wait(lambda: len(app.windows()) == 1, 20, "the print dialog to close")
    app.close(win)
    assert app.wait_exit(20) == 0, app.stderr_text()

    e2e.reports.clear()
    app = e2e.start()
    win = app.main_window()
    e2e.wait(lambda: app.is_maximized(win), 10, "the maximised window")
    e2e.wait_for_report(lambda r: r["width"] == plain_width, 20)
    app.close(win)
    assert app.wait_exit(20) == 0, app.stderr_text()


run(test)
