"""Back and forward: Alt+Left / Alt+Right, the Back and Forward keys and the
mouse's side buttons (8 and 9) go back and forward through the pages the
window went to, and the page reports where it is each time; where there is
nowhere to go, the key is the page's. BackSpace never goes back: in a page it
would lose what the user typed."""

import time

from harness import PANEL_HOST, POINTER_REPORT_SCRIPT, run

PANEL = f"https://{PANEL_HOST}/app/pexa-web?standalone=1"
SECOND = f"https://{PANEL_HOST}/second"
PAGE = ("<!doctype html><title>{title}</title>"
        "<style>body{{margin:0}} a{{display:block;width:300px;height:200px;font-size:30px}}</style>"
        '<a id="next" href="/second">next</a>'
        "<script>"
        "const report = (value) => fetch('/report', {{method: 'POST', body: JSON.stringify(value)}});"
        "addEventListener('pageshow', () => report({{at: location.href, shown: performance.now()}}));"
        "addEventListener('keydown', (e) => report({{key: e.key, alt: e.altKey, at: location.href}}));"
        + POINTER_REPORT_SCRIPT.replace("{", "{{").replace("}", "}}") + "</script>")
# (how, the page it leads to)
STEPS = [
    (("key", "alt+Left"), PANEL),
    (("key", "alt+Right"), SECOND),
    (("key", "XF86Back"), PANEL),
    (("key", "XF86Forward"), SECOND),
    (("button", 8), PANEL),
    (("button", 9), SECOND),
]


def press(app, win, how):
    kind, what = how
    if kind == "key":
        app.key(win, what)
    else:
        app.click(win, 1000, 500, button=what)  # beside the link


def test(e2e):
    e2e.serve("/app/pexa-web", PAGE.format(title="panel"))
    e2e.serve("/second", PAGE.format(title="second"))
    app = e2e.start()
    win = app.main_window()
    e2e.wait(lambda: app.is_maximized(win), 10, "the maximised window")
    e2e.wait_for_report(lambda r: r.get("at") == PANEL and "shown" in r)
    dx, dy = app.page_offset(win)

    # Nowhere to go back to yet: the page gets the key.
    app.key(win, "alt+Left")
    e2e.wait_for_report(lambda r: r.get("key") == "ArrowLeft" and r.get("alt"))

    app.click(win, 100 + dx, 100 + dy)
    e2e.wait_for_report(lambda r: r.get("at") == SECOND and "shown" in r)
    for how, where in STEPS:
        e2e.reports.clear()
        press(app, win, how)
        e2e.wait_for_report(lambda r: "shown" in r, 20)
        shown = [r["at"] for r in e2e.reports if "shown" in r]
        assert shown == [where], (how, shown)

    # At the second page, with the panel behind it: BackSpace stays there.
    e2e.reports.clear()
    app.key(win, "BackSpace")
    e2e.wait_for_report(lambda r: r.get("key") == "Backspace")
    time.sleep(2)  # time for a wrong navigation to show
    assert [r for r in e2e.reports if "shown" in r] == [], e2e.reports

    app.close(win)
    assert app.wait_exit(20) == 0, app.stderr_text()


run(test)
