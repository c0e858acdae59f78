"""A click on a plain link (no target) in the panel: the window follows links
to its own origin and the product's pages and a page's own script navigation
(a sign-in's hop to another site); a mail link goes to the mail client with
only its plain fields, a phone link to the phone application, an https
address off the product's domain to the default browser, each exactly once
and with the panel left as it was; a custom scheme does nothing at all. One
click whose handler calls window.open many times hands over one address. A
frame of another site still follows its own links."""

import time

from harness import LINK_POSITIONS_SCRIPT, PANEL_HOST, POINTER_REPORT_SCRIPT, run

OTHER = "https://other.example.test"
# Clicks that leave the panel where it is: (link id, href or script, handler,
# the address it gets).
HANDED = [
    ("mail", 'href="mailto:someone@example.test?attach=/home/u/.ssh/id_rsa&subject=invoice'
     '&attachment=/etc/passwd"', "mail", "mailto:someone@example.test?subject=invoice"),
    ("tel", 'href="tel:+1-555-0100"', "phone", "tel:+1-555-0100"),
    ("custom", 'href="custom-app:open"', None, None),
    ("data", 'href="data:text/html,<p>x</p>"', None, None),
    ("blob", 'href="#"', None, None),  # made by the page below
    ("offsite", f'href="{OTHER}/page?q=1"', "browser", f"{OTHER}/page?q=1"),
    ("many", "onclick=\"for (let i = 0; i < 20; i++) window.open('" + OTHER + "/popup' + i)\"",
     "browser", f"{OTHER}/popup0"),
]
# Pages the window goes through, each holding the link to the next: the
# panel's own origin, a product subdomain, and a script hop off the domain.
JOURNEY = [
    ("same", f'href="https://{PANEL_HOST}/next"', f"https://{PANEL_HOST}/next"),
    ("product", 'href="https://a.orvik.test/sub"', "https://a.orvik.test/sub"),
    ("hop", f"onclick=\"location.href = '{OTHER}/signin'\"", f"{OTHER}/signin"),
]

# A click on it reports that the panel is still there, and still answers.
ALIVE = [("alive", "onclick=\"fetch('/report', {method: 'POST', body: "
                   "JSON.stringify({alive: performance.now()})})\"")]

STYLE = ("<style>body{margin:0} a{display:block;width:300px;height:60px;font-size:30px}"
         "</style>")


def links(rows):
    return "".join(f'<a id="{row[0]}" {row[1]}>{row[0]}</a>' for row in rows)


def page(title, rows, extra=""):
    return (f"<!doctype html><title>{title}</title>{STYLE}{links(rows)}{extra}<script>"
            "addEventListener('pagehide', () => navigator.sendBeacon('/report',"
            "  JSON.stringify({left: location.href})));"
            "fetch('/report', {method: 'POST', body: JSON.stringify({at: location.href})});"
            "const blob = document.getElementById('blob');"
            "if (blob) blob.href = URL.createObjectURL(new Blob(['<p>x</p>'], {type: 'text/html'}));"
            + LINK_POSITIONS_SCRIPT + POINTER_REPORT_SCRIPT + "</script>")


def at(offset, point):
    return point[0] + offset[0], point[1] + offset[1]


def panel_answers(e2e, app, win, offset, rects):
    seen = len(e2e.reports)
    app.click(win, *at(offset, rects["alive"]))
    e2e.wait(lambda: any("alive" in r for r in e2e.reports[seen:]), 20, "the panel to answer")
    assert [r for r in e2e.reports if "left" in r] == [], e2e.reports


def test(e2e):
    handlers = {
        "browser": e2e.desktop_handler("fake-browser", ["x-scheme-handler/http",
                                                       "x-scheme-handler/https"]),
        "mail": e2e.desktop_handler("fake-mail", ["x-scheme-handler/mailto"]),
        "phone": e2e.desktop_handler("fake-phone", ["x-scheme-handler/tel"]),
        "other": e2e.desktop_handler("fake-other", ["x-scheme-handler/custom-app",
                                                   "text/html", "text/plain"]),
    }
    frame = ('<iframe id="frame" src="' + OTHER + '/frame" style="border:0;height:80px"></iframe>'
             "<script>addEventListener('load', () => { const r = document.getElementById("
             "'frame').getBoundingClientRect(); fetch('/report', {method: 'POST', body: "
             "JSON.stringify({frame: [Math.round(r.left + 20), Math.round(r.top + 30)]})}); });"
             "</script>")
    e2e.serve("/app/pexa-web", page("panel", HANDED + ALIVE + JOURNEY[:1], frame))
    e2e.serve("/frame", f'{STYLE}<a href="{OTHER}/inner">inner</a>', host="other.example.test")
    e2e.serve("/inner", e2e.report_script("{framed: location.href}"), host="other.example.test")
    e2e.serve("/next", page("next", JOURNEY[1:2]), host=PANEL_HOST)
    e2e.serve("/sub", page("sub", JOURNEY[2:3]), host="a.orvik.test")
    e2e.serve("/signin", page("signin", []), host="other.example.test")
    app = e2e.start()
    rects = e2e.wait_for_report(lambda r: "rects" in r)["rects"]
    win = app.main_window()
    # Clicks land where the page said only once the window stopped moving.
    e2e.wait(lambda: app.is_maximized(win), 10, "the maximised window")
    offset = app.page_offset(win)

    expected = {name: [] for name in handlers}
    for name, _, handler, address in HANDED:
        app.click(win, *at(offset, rects[name]))
        if handler:
            expected[handler].append([address])
            e2e.wait(lambda: len(handlers[handler].calls()) == len(expected[handler]), 20,
                     f"the {handler} handler for the {name} link")
    time.sleep(3)  # time for a wrong or second hand-over to arrive
    calls = {name: handler.calls() for name, handler in handlers.items()}
    assert calls == expected, calls
    # The panel is still there, and was never left.
    panel_answers(e2e, app, win, offset, rects)
    fetched = [r.path for r in e2e.requests if r.host == "other.example.test"]
    assert set(fetched) <= {"/frame", "/report"}, fetched

    # The other site's frame follows its own link, and only the frame moves.
    app.click(win, *at(offset, e2e.wait_for_report(lambda r: "frame" in r)["frame"]))
    e2e.wait_for_report(lambda r: r.get("framed") == f"{OTHER}/inner", 20)
    panel_answers(e2e, app, win, offset, rects)

    for name, _, address in JOURNEY:
        e2e.reports.clear()
        app.click(win, *at(offset, rects[name]))
        e2e.wait_for_report(lambda r: r.get("at") == address, 20)
        rects = e2e.wait_for_report(lambda r: "rects" in r)["rects"]
    assert [handler.calls() for handler in handlers.values()] == list(expected.values())
    assert len(app.windows()) == 1, app.windows()

    app.close(win)
    assert app.wait_exit(20) == 0, app.stderr_text()


run(test)
