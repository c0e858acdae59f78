"""Requests for a new window never open a second one: a clicked target=_blank
link to an http, https or mailto address goes, re-serialised, to the desktop's
default browser or mail client exactly once; window.open without a gesture
and _blank links to every other scheme reach nothing; a plain link still
navigates the window itself; the context menu's entry for a link opens it in
the browser."""

import json
import subprocess
import time

from harness import LINK_POSITIONS_SCRIPT, PANEL_HOST, run

BLANK = {
    "web": "https://other.example.test/page?q=1#part",
    "mail": "mailto:someone@example.test?subject=hi",
    "javascript": "javascript:alert(1)",
    "data": "data:text/html,<p>x</p>",
    "file": "file:///etc/hostname",
    "local": "shell://localhost/index.html",
    "custom": "custom-app:open",
    "blob": None,  # made by the page
}


def page():
    links = "".join(
        f'<a id="{name}" target="_blank" href="{href or "#"}">{name}</a>'
        for name, href in BLANK.items())
    return (
        "<!doctype html><title>panel</title><style>"
        "body{margin:0} a{display:block;height:60px;font-size:30px}</style>"
        + links + f'<a id="plain" href="https://{PANEL_HOST}/next">plain</a>'
        "<script>"
        "document.getElementById('blob').href = URL.createObjectURL("
        "  new Blob(['<p>x</p>'], {type: 'text/html'}));"
        "window.open('https://other.example.test/popup');"  # no gesture: dropped
        + LINK_POSITIONS_SCRIPT +
        "</script>")


def test(e2e):
    browser = e2e.desktop_handler("fake-browser", ["x-scheme-handler/http",
                                                   "x-scheme-handler/https"])
    mail = e2e.desktop_handler("fake-mail", ["x-scheme-handler/mailto"])
    anything = e2e.desktop_handler("fake-other", [
        "x-scheme-handler/javascript", "x-scheme-handler/data", "x-scheme-handler/blob",
        "x-scheme-handler/file", "x-scheme-handler/shell", "x-scheme-handler/custom-app",
        "text/html", "text/plain"])
    e2e.serve("/app/pexa-web", page())
    e2e.serve("/next", "<!doctype html><title>next</title>"
              + e2e.report_script("{next: location.href}"))
    app = e2e.start()
    rects = e2e.wait_for_report(lambda r: "rects" in r)["rects"]
    win = app.main_window()
    # Clicks land where the page said only once the window stopped moving.
    e2e.wait(lambda: app.is_maximized(win), 10, "the maximised window")

    app.click(win, *rects["web"])
    e2e.wait(lambda: browser.calls(), 20, "the fake browser to be started")
    app.click(win, *rects["mail"])
    e2e.wait(lambda: mail.calls(), 20, "the fake mail client to be started")
    for name in ("javascript", "data", "file", "local", "custom", "blob"):
        app.click(win, *rects[name])
    time.sleep(3)  # time for a wrong hand-over to arrive

    assert browser.calls() == [["https://other.example.test/page?q=1#part"]], browser.calls()

    # The context menu offers the link to the browser in place of a new window.
    # The menu is not the window manager's, so nothing says when it is up:
    # a key that came too early is tried again.
    for _ in range(4):
        app.click(win, *rects["web"], button=3)
        time.sleep(1)
        subprocess.run(["xdotool", "key", "Down", "Down", "Return"], env=e2e.x_env,
                       check=True, timeout=30)
        try:
            e2e.wait(lambda: len(browser.calls()) >= 2, 5, "the link from the context menu")
            break
        except TimeoutError:
            subprocess.run(["xdotool", "key", "Escape"], env=e2e.x_env, check=True, timeout=30)
    e2e.wait(lambda: len(browser.calls()) >= 2, 20, "the link from the context menu")
    assert browser.calls()[1] == ["https://other.example.test/page?q=1#part"], browser.calls()
    assert mail.calls() == [["mailto:someone@example.test?subject=hi"]], mail.calls()
    assert anything.calls() == [], anything.calls()
    assert len(app.windows()) == 1, app.windows()
    popup = [r for r in e2e.requests if r.host == "other.example.test"]
    assert popup == [], popup  # neither the pop-up nor the links were fetched by the shell

    # The window itself still follows a link without a target.
    app.click(win, *rects["plain"])
    report = e2e.wait_for_report(lambda r: "next" in r)
    assert report["next"] == f"https://{PANEL_HOST}/next", json.dumps(report)
    assert len(app.windows()) == 1

    app.close(win)
    assert app.wait_exit(20) == 0, app.stderr_text()


run(test)
