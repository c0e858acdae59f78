"""The desktop bridge in the real program: the panel pings and gets its pong,
a speak arrives at spd-say as the exact argument vector, the bridge runs in
the top frame only, and an embedded frame of the product domain that pings
its parent gets the pong in its own window."""

import json

from fake_speech import FakeSpeech
from harness import PANEL_HOST, PRODUCT_DOMAIN, run

FRAME_HOST = f"a.{PRODUCT_DOMAIN}"
TEXT = "-C \u0633\u0644\u0627\u0645 world"

PANEL = """<!doctype html><title>panel</title>
<script>
function report(value) {
  fetch('/report', {method: 'POST', headers: {'Content-Type': 'application/json'},
                    body: JSON.stringify(value)});
}
var pongs = 0;
window.addEventListener('message', function (ev) {
  if (!ev.data || ev.data.type !== 'orvik.tts.pong') return;
  pongs += 1;
  report({top: true, pongs: pongs, origin: ev.origin, desktop: window.__ORVIK_DESKTOP__,
          installed: window.__ORVIK_DESKTOP_BRIDGE_INSTALLED__});
  if (pongs === 1) {
    window.parent.postMessage({type: 'orvik.tts.speak', text: %(text)s, lang: 'en_US',
                               rate: 1.5}, '*');
  }
});
window.parent.postMessage({type: 'orvik.tts.ping'}, '*');
</script>
<iframe src="https://%(frame_host)s/frame"></iframe>
"""

# Pings until answered: a ping that arrives while the top frame's first probe
# is still pending is not answered, by design.
FRAME = """<!doctype html><title>frame</title>
<script>
function report(value) {
  fetch('/report', {method: 'POST', headers: {'Content-Type': 'application/json'},
                    body: JSON.stringify(value)});
}
report({frame: true, desktop: typeof window.__ORVIK_DESKTOP__,
        installed: typeof window.__ORVIK_DESKTOP_BRIDGE_INSTALLED__});
var timer = setInterval(function () {
  window.parent.postMessage({type: 'orvik.tts.ping'}, '*');
}, 200);
window.addEventListener('message', function (ev) {
  if (!ev.data || ev.data.type !== 'orvik.tts.pong') return;
  clearInterval(timer);
  report({framePong: true, origin: ev.origin});
});
</script>
"""


def test(e2e):
    fake = FakeSpeech(e2e.root)
    e2e.serve("/app/pexa-web", PANEL % {"text": json.dumps(TEXT), "frame_host": FRAME_HOST})
    e2e.serve("/frame", FRAME, host=FRAME_HOST)
    app = e2e.start(env=fake.env())

    pong = e2e.wait_for_report(lambda r: r.get("top"), 60)
    assert pong == {"top": True, "pongs": 1, "origin": f"https://{PANEL_HOST}",
                    "desktop": True, "installed": True}, pong

    frame = e2e.wait_for_report(lambda r: r.get("frame"))
    assert frame == {"frame": True, "desktop": "undefined", "installed": "undefined"}, frame
    frame_pong = e2e.wait_for_report(lambda r: r.get("framePong"))
    assert frame_pong["origin"] == f"https://{PANEL_HOST}", frame_pong

    speak = ["spd-say", "-r", "50", "-l", "en", "--", TEXT]
    e2e.wait(lambda: speak in fake.runs(), 30, "the utterance to reach spd-say")
    runs = fake.runs()
    # One probe for the whole process, then the speak's search, cancel and utterance.
    assert runs[:4] == [["which", "spd-say"], ["which", "spd-say"], ["spd-say", "-C"], speak], runs
    # The bridge's own pong, which comes back to its listener, started nothing more.
    assert runs.count(["which", "spd-say"]) == 2, runs

    app.close(app.main_window())
    assert app.wait_exit(20) == 0, app.stderr_text()


run(test)
