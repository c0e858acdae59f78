"""What is not a failed page load, and gets no page of the shell's: a page the
server sends with an error status (it is shown as sent, its script runs);
sub-resources and a frame that cannot be loaded (the page's own business); a
load that the page stops itself, and one that a newer navigation replaces.
A server that sends the page round in a loop of redirections is a failure."""

import socket
import threading
import time

import harness
from harness import run
from load_failure_page import PANEL_URL, SENTENCES, report_after

PANEL = harness.PANEL_HOST
REPORT = """function report(value) {
  return fetch('/report', {method: 'POST', body: JSON.stringify(value)});
}"""

# Served with status 500; it reports, and an image and a frame of it fail
# (nothing listens on 8444: refused).
SERVER_ERROR = """<!doctype html><title>500</title><p>the server's own page</p>
<img src="https://%(panel)s:8444/missing.png">
<iframe src="https://%(panel)s:8444/frame"></iframe>
<script>%(report)s
report({page: 'server error', status: 500});
setTimeout(() => report({page: 'server error', still: location.href}).then(() => {
  location.href = 'https://%(panel)s/stopped';
}), 3000);
</script>""" % {"panel": PANEL, "report": REPORT}

# Starts a navigation to a server that never answers, and stops it.
STOPPED = """<!doctype html><title>stopped</title><script>%(report)s
report({page: 'stopped'}).then(() => {
  location.href = 'https://%(panel)s:8443/never';
  setTimeout(() => {
    window.stop();
    setTimeout(() => report({page: 'stopped', still: location.href}).then(() => {
      location.href = 'https://%(panel)s/replaced';
    }), 1000);
  }, 1000);
});
</script>""" % {"panel": PANEL, "report": REPORT}

# Starts a navigation to the server that never answers; a newer one replaces it.
REPLACED = """<!doctype html><title>replaced</title><script>%(report)s
report({page: 'replaced'}).then(() => {
  location.href = 'https://%(panel)s:8443/never';
  setTimeout(() => { location.href = 'https://%(panel)s/after'; }, 1000);
});
</script>""" % {"panel": PANEL, "report": REPORT}

AFTER = """<!doctype html><title>after</title><script>%(report)s
report({page: 'after'}).then(() => setTimeout(() => {
  location.href = 'https://%(panel)s/loop';
}, 1000));
</script>""" % {"panel": PANEL, "report": REPORT}


def silent_server(port):
    """Takes connections on `port` and never answers them."""
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(16)
    held = []

    def take():
        while True:
            connection, _ = listener.accept()
            held.append(connection)
    threading.Thread(target=take, daemon=True).start()
    return listener


def test(e2e):
    e2e.serve("/app/pexa-web", SERVER_ERROR, status=500)
    e2e.serve("/stopped", STOPPED)
    e2e.serve("/replaced", REPLACED)
    e2e.serve("/after", AFTER)
    e2e.serve("/loop", "", status=302, headers={"Location": "/loop"})
    e2e.stop_server(8443)
    silent_server(8443)
    app = e2e.start("probe")

    def reported(page, key):
        return report_after(e2e, 0, lambda r: r.get("page") == page and key in r, 30)

    assert reported("server error", "status") == {"page": "server error", "status": 500}
    assert reported("server error", "still")["still"] == PANEL_URL
    assert reported("stopped", "still")["still"] == f"https://{PANEL}/stopped"
    reported("after", "page")
    shown = report_after(e2e, 0, lambda r: "shellPage" in r, 60)
    assert shown["text"].split("\n\n")[1] == SENTENCES["en"]["unreachable"], shown
    assert shown["text"].endswith(f"https://{PANEL}/loop"), shown
    # The loop was the first thing the shell's page came for.
    pages = [r.get("page") or ("shell" if "shellPage" in r else None) for r in e2e.reports]
    assert pages.index("shell") > pages.index("after"), pages
    assert app.alive(), app.stderr_text()


run(test)
