"""The panel's notifications reach the desktop's notification service as the
application's own, under its name, its desktop entry and its icon. A click on
one (the service's default action) brings the window back and reaches the
page's onclick; one the page closes is closed at the service, and one the
user closes there is closed for the page."""

import os
import subprocess

import fake_services
from harness import PANEL_HOST, TOOL_TIMEOUT, run

APP_ID = "io.orvik.desktop.pexa-web"
PAGE = """<!doctype html><title>panel</title><script>
function report(value) {
  fetch('/report', {method: 'POST', headers: {'Content-Type': 'application/json'},
                    body: JSON.stringify(value)});
}
const shown = {};
for (const name of ['first', 'second', 'third']) {
  const n = new Notification(name, {body: 'about ' + name + ' <b>&amp;</b>'});
  n.onshow = () => report({shown: name});
  n.onclick = () => report({clicked: name});
  n.onclose = () => report({closed: name});
  shown[name] = n;
}
setTimeout(() => shown.second.close(), 500);
</script>"""


def test(e2e):
    bus = e2e.session_bus()
    service = fake_services.start_service(e2e, bus, "notifications")
    # The panel was allowed notifications before.
    data = e2e.data_home / APP_ID
    data.mkdir(parents=True, mode=0o700)
    (data / "permissions").write_text(f"notifications allow https://{PANEL_HOST}\n")
    os.chmod(data / "permissions", 0o600)

    e2e.serve("/app/pexa-web", PAGE)
    app = e2e.start(env={"DBUS_SESSION_BUS_ADDRESS": bus})
    win = app.main_window()
    e2e.wait(lambda: app.is_maximized(win), 10, "the maximised window")

    def notified():
        return {call["args"][3]: call for call in service() if call["method"] == "Notify"}
    calls = e2e.wait(lambda: len(notified()) == 3 and notified(), 20, "three notifications")
    # Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
    for name, call in calls.items():
        app_name, replaces, icon, summary, body, actions, hints, _ = call["args"]
        assert (app_name, replaces, icon) == ("Orvik-pexa-web", 0, APP_ID), call
        # The service reads markup (the fake's capabilities): the page's text
        # reaches it as text.
        assert body == f"about {name} &lt;b&gt;&amp;amp;&lt;/b&gt;", call
        assert "default" in actions[::2], call
        assert hints.get("desktop-entry") == APP_ID, call
    ids = {name: call["answer"] for name, call in calls.items()}

    # The page closed the second one: the service is told.
    e2e.wait(lambda: [c["args"] for c in service() if c["method"] == "CloseNotification"]
             == [[ids["second"]]], 20, "the second notification closed at the service")

    # Another client on the bus cannot click it for the user.
    subprocess.run(["gdbus", "emit", "--session", "--object-path",
                    "/org/freedesktop/Notifications", "--signal",
                    "org.freedesktop.Notifications.ActionInvoked", f"uint32 {ids['first']}",
                    "'default'"], env={**e2e.x_env, "DBUS_SESSION_BUS_ADDRESS": bus},
                   check=True, timeout=TOOL_TIMEOUT)

    # A click on the first, with the window minimised: the window is back
    # and the page hears of the click.
    app.minimize(win)
    e2e.wait(lambda: app.is_minimized(win), 10, "the minimised window")
    service.emit("ActionInvoked", ids["first"], "default")
    clicked = e2e.wait_for_report(lambda r: "clicked" in r, 20)
    assert clicked == {"clicked": "first"}, clicked
    e2e.wait(lambda: not app.is_minimized(win), 10, "the window shown again")

    # Actions on a notification the page has closed, or on one that is not
    # the program's, reach nobody; the user closing the third at the service
    # reaches the page (after them: the service's signals keep their order).
    # The one click the page heard of was the service's.
    service.emit("ActionInvoked", ids["second"], "default")
    service.emit("ActionInvoked", 999, "default")
    service.emit("NotificationClosed", ids["third"], 2)
    e2e.wait_for_report(lambda r: r.get("closed") == "third", 20)
    assert [r["clicked"] for r in e2e.reports if "clicked" in r] == ["first"], e2e.reports
    assert app.alive(), app.stderr_text()
    app.close(win)
    assert app.wait_exit(20) == 0, app.stderr_text()


run(test)
