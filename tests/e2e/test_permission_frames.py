"""A permission answer belongs to the top document that was asked: once the
panel is allowed notifications, a frame of another origin inside it hears of
no grant, neither through the Permissions API nor through
Notification.permission, while the panel itself holds its grant."""

import os

from harness import PANEL_HOST, run

PANEL = f"https://{PANEL_HOST}"
# A foreign origin and a trusted one that was never asked.
FRAMES = ["https://other.example.test", "https://a.orvik.test"]

# Reports, for the document it runs in, what the page's own APIs say.
STATE = """<script>
navigator.permissions.query({name: 'notifications'}).then(
    status => status.state, error => 'error: ' + error).then(state =>
  fetch('/report', {method: 'POST', headers: {'Content-Type': 'application/json'},
    body: JSON.stringify({origin: location.origin, top: window === window.top, state,
                          notification: Notification.permission})}));
</script>"""


def test(e2e):
    data = e2e.data_home / "io.orvik.desktop.pexa-web"
    data.mkdir(parents=True, mode=0o700)
    answers = data / "permissions"
    answers.write_text(f"notifications allow {PANEL}\n")
    os.chmod(answers, 0o600)

    frames = "".join(f'<iframe src="{origin}/frame"></iframe>' for origin in FRAMES)
    e2e.serve("/app/pexa-web", "<!doctype html><title>panel</title>" + frames + STATE)
    e2e.serve("/frame", "<!doctype html><title>frame</title>" + STATE)
    app = e2e.start()

    def seen():
        got = {(r["origin"], r["top"]): r for r in e2e.reports if "state" in r}
        return got if len(got) == 1 + len(FRAMES) else None
    states = e2e.wait(seen, 30, "the panel's and its frames' reports")
    assert states[(PANEL, True)]["notification"] == "granted", states
    for origin in FRAMES:
        frame = states[(origin, False)]
        assert frame["state"] in ("prompt", "denied"), frame
        assert frame["notification"] in ("default", "denied"), frame
    assert app.alive(), app.stderr_text()


run(test)
