"""A page whose origin the access policy refuses gets no pong from the
bridge, and nothing of its speech protocol reaches the native side; the
panel before it, in the same window, did get its pong."""

from fake_speech import FakeSpeech
from harness import run

REFUSED_HOST = "other.example.test"

REPORT = """
function report(value) {
  return fetch('/report', {method: 'POST', headers: {'Content-Type': 'application/json'},
                    body: JSON.stringify(value)});
}
"""

PANEL = """<!doctype html><title>panel</title><script>%s
window.addEventListener('message', function (ev) {
  if (!ev.data || ev.data.type !== 'orvik.tts.pong') return;
  // Leave only once the report is out: navigating cancels a pending fetch.
  report({panelPong: true}).then(function () { location.href = 'https://%s/refused'; });
});
window.parent.postMessage({type: 'orvik.tts.ping'}, '*');
</script>""" % (REPORT, REFUSED_HOST)

# Pings, speaks and stops for three seconds, then reports what came back and
# what the shell answers this page for the probe itself.
REFUSED = """<!doctype html><title>refused</title><script>%s
var pongs = 0;
window.addEventListener('message', function (ev) {
  if (ev.data && ev.data.type === 'orvik.tts.pong') pongs += 1;
});
var timer = setInterval(function () {
  window.parent.postMessage({type: 'orvik.tts.ping'}, '*');
  window.parent.postMessage({type: 'orvik.tts.speak', text: 'refused'}, '*');
  window.parent.postMessage({type: 'orvik.tts.stop'}, '*');
}, 100);
setTimeout(function () {
  clearInterval(timer);
  var done = function (outcome) {
    report({refused: true, pongs: pongs, desktop: window.__ORVIK_DESKTOP__, probe: outcome});
  };
  window.__SHELL__.invoke('tts_available', {}).then(
      function (value) { done({fulfilled: value}); },
      function (error) { done({rejected: error}); });
}, 3000);
</script>""" % REPORT


def test(e2e):
    fake = FakeSpeech(e2e.root)
    e2e.serve("/app/pexa-web", PANEL)
    e2e.serve("/refused", REFUSED, host=REFUSED_HOST)
    app = e2e.start(env=fake.env())

    e2e.wait_for_report(lambda r: r.get("panelPong"), 60)
    runs_after_panel = fake.runs()
    assert runs_after_panel == [["which", "spd-say"]], runs_after_panel

    refused = e2e.wait_for_report(lambda r: r.get("refused"), 60)
    assert refused == {"refused": True, "pongs": 0, "desktop": True,
                       "probe": {"rejected": "Command tts_available not allowed by ACL"}}, refused
    assert fake.runs() == runs_after_panel, fake.runs()

    app.close(app.main_window())
    assert app.wait_exit(20) == 0, app.stderr_text()


run(test)
