"""Permission requests: notifications from the pages that the access policy
trusts are asked of the user once per origin, in a small dialog whose answer
holds across a restart, and a granted notification reaches the desktop's
notification service; every other request (geolocation here, anything of an
untrusted page) is refused without a dialog, and the page goes on working.
The dialog cannot be answered by keys meant for the page: Enter typed as it
appears, or later, chooses nothing, and its buttons take input only after a
moment."""

import stat
import time

import a11y
import fake_services
from harness import PANEL_HOST, run

PAGE = """<!doctype html><title>panel</title><style>
button, a {display:block; height:60px; font-size:30px}</style>
<button id="ask">ask</button><button id="geo">geo</button>
<a id="to-a" href="https://a.orvik.test/app/pexa-web">a</a>
<a id="to-other" onclick="location.href = 'https://other.example.test/app/pexa-web'">other</a>
<a id="to-xy" href="https://x.y.orvik.test/app/pexa-web">x.y</a>
<script>
function report(value) {
  fetch('/report', {method: 'POST', headers: {'Content-Type': 'application/json'},
                    body: JSON.stringify(Object.assign({origin: location.origin}, value))});
}
const rects = {};
for (const e of document.querySelectorAll('button, a')) {
  const r = e.getBoundingClientRect();
  rects[e.id] = [Math.round(r.left + 20), Math.round(r.top + r.height / 2)];
}
report({loaded: Notification.permission, rects});
document.getElementById('ask').onclick = () => Notification.requestPermission().then(answer => {
  if (answer === 'granted') new Notification('Hello', {body: 'from ' + location.host});
  report({answer});
});
document.getElementById('geo').onclick = () => navigator.geolocation.getCurrentPosition(
  () => report({geo: 'position'}), error => report({geo: error.code}));
</script>"""

PANEL = f"https://{PANEL_HOST}"


def test(e2e):
    bus = e2e.session_bus()
    service = fake_services.start_service(e2e, bus, "notifications")

    def notified():
        return [call["args"] for call in service() if call["method"] == "Notify"]

    def buttons(app, enabled=True):
        return {w["name"] for w in a11y.widgets(e2e, bus, app)
                if w["role"] == "push button" and (w["enabled"] or not enabled)}

    e2e.serve("/app/pexa-web", PAGE)
    app = e2e.start(env=a11y.env(bus), unset=a11y.UNSET)
    page = e2e.wait_for_report(lambda r: r.get("origin") == PANEL and "loaded" in r)
    assert page["loaded"] == "default", page
    rects = page["rects"]
    win = app.main_window()
    # Clicks land where the page said only once the window stopped moving.
    e2e.wait(lambda: app.is_maximized(win), 10, "the maximised window")

    # The panel asks: a dialog. Enter, typed the moment it shows and again
    # once its buttons take input, answers nothing; "Allow" does, and the
    # notification is shown.
    app.click(win, *rects["ask"])
    dialog = e2e.wait(lambda: [w for w in app.windows() if w != win], 20, "the dialog's window")
    for _ in range(2):
        app.key(dialog[0], "Return")
        time.sleep(1)
        assert not [r for r in e2e.reports if "answer" in r], e2e.reports
        e2e.wait(lambda: {"Allow", "Block"} <= buttons(app), 20, "the buttons taking input")
    assert a11y.press(e2e, bus, app, "Allow")
    assert e2e.wait_for_report(lambda r: "answer" in r)["answer"] == "granted"
    e2e.wait(notified, 20, "the notification at the desktop's service")
    # Notify(app_name, replaces_id, app_icon, summary, body, ...)
    assert [(n[3], n[4]) for n in notified()] == [("Hello", f"from {PANEL_HOST}")], notified()

    # Geolocation is refused without asking; the page still answers.
    e2e.reports.clear()
    app.click(win, *rects["geo"])
    assert e2e.wait_for_report(lambda r: "geo" in r)["geo"] == 1  # PERMISSION_DENIED
    assert "Allow" not in buttons(app, enabled=False)

    # A subdomain of the product is asked too, and here the user blocks it.
    app.click(win, *rects["to-a"])
    e2e.wait_for_report(lambda r: r.get("origin") == "https://a.orvik.test" and "loaded" in r)
    app.click(win, *rects["ask"])
    e2e.wait(lambda: "Block" in buttons(app), 20, "the permission dialog")
    assert a11y.press(e2e, bus, app, "Block")
    assert e2e.wait_for_report(lambda r: "answer" in r)["answer"] == "denied"

    # A dialog closed without an answer refuses this once, is not remembered,
    # and leaves the page working.
    e2e.reports.clear()
    app.click(win, *rects["to-xy"])
    e2e.wait_for_report(lambda r: r.get("origin") == "https://x.y.orvik.test" and "loaded" in r)
    app.click(win, *rects["ask"])
    e2e.wait(lambda: "Allow" in buttons(app), 20, "the permission dialog")
    dialog = e2e.wait(lambda: [w for w in app.windows() if w != win], 20, "the dialog's window")
    app.key(dialog[0], "Escape")
    assert e2e.wait_for_report(lambda r: "answer" in r)["answer"] in ("denied", "default")
    app.click(win, *rects["geo"])
    assert e2e.wait_for_report(lambda r: "geo" in r)["geo"] == 1
    app.click(win, *rects["ask"])
    e2e.wait(lambda: "Allow" in buttons(app), 20, "the dialog, asked again")
    dialog = e2e.wait(lambda: [w for w in app.windows() if w != win], 20, "the dialog's window")
    app.key(dialog[0], "Escape")
    e2e.wait(lambda: "Allow" not in buttons(app, enabled=False), 20, "the dialog to close")

    # An untrusted origin: refused at once, no dialog.
    e2e.reports.clear()
    app.click(win, *rects["to-other"])
    e2e.wait_for_report(lambda r: r.get("origin") == "https://other.example.test"
                        and "loaded" in r)
    app.click(win, *rects["ask"])
    assert e2e.wait_for_report(lambda r: "answer" in r)["answer"] == "denied"
    assert not {"Allow", "Block"} & buttons(app, enabled=False)
    app.close(win)
    assert app.wait_exit(20) == 0, app.stderr_text()

    answers = e2e.data_home / "io.orvik.desktop.pexa-web" / "permissions"
    assert stat.S_IMODE(answers.stat().st_mode) == 0o600
    assert stat.S_IMODE(answers.parent.stat().st_mode) == 0o700
    assert "x.y.orvik.test" not in answers.read_text() and "other" not in answers.read_text()

    # After a restart both answers hold, and nothing is asked again.
    e2e.reports.clear()
    app = e2e.start(env=a11y.env(bus), unset=a11y.UNSET)
    page = e2e.wait_for_report(lambda r: r.get("origin") == PANEL and "loaded" in r)
    assert page["loaded"] == "granted", page
    win = app.main_window()
    e2e.wait(lambda: app.is_maximized(win), 10, "the maximised window")
    app.click(win, *rects["ask"])
    assert e2e.wait_for_report(lambda r: "answer" in r)["answer"] == "granted"
    e2e.wait(lambda: len(notified()) == 2, 20, "the second notification")
    app.click(win, *rects["to-a"])
    page = e2e.wait_for_report(lambda r: r.get("origin") == "https://a.orvik.test"
                               and "loaded" in r)
    # The engine may show a refusal as "default" until the page asks.
    assert page["loaded"] in ("denied", "default"), page
    app.click(win, *rects["ask"])
    assert e2e.wait_for_report(lambda r: r.get("origin") == "https://a.orvik.test"
                               and "answer" in r)["answer"] == "denied"
    assert not {"Allow", "Block"} & buttons(app, enabled=False)
    app.close(win)
    assert app.wait_exit(20) == 0, app.stderr_text()


run(test)
