"""The scripts every page gets: the shell's __SHELL__ interface in every frame,
first; the desktop bridge after it, in the top frame only, also after a
navigation."""

from harness import run

# Reports what was in place when the page's own first script ran.
PROBE = """<!doctype html><script>
fetch('/report', {method: 'POST', body: JSON.stringify({
  page: location.pathname, top: window.top === window,
  shell: typeof __SHELL__, invoke: typeof (window.__SHELL__ && __SHELL__.invoke),
  bridge: window.__ORVIK_DESKTOP_BRIDGE_INSTALLED__ === true})});
</script>"""


# The panel goes on to /next once the test has both of its reports and serves /go.
GO_ON = """<script>(async () => {
  while (!(await fetch('/go')).ok) await new Promise((ok) => setTimeout(ok, 100));
  location.href = '/next';
})();</script>"""


def test(e2e):
    e2e.serve("/app/pexa-web", PROBE + "<iframe src='/frame'></iframe>" + GO_ON)
    e2e.serve("/frame", PROBE)
    e2e.serve("/next", PROBE)
    app = e2e.start()

    top = e2e.wait_for_report(lambda r: r["page"] == "/app/pexa-web")
    frame = e2e.wait_for_report(lambda r: r["page"] == "/frame")
    e2e.serve("/go", "go")
    after = e2e.wait_for_report(lambda r: r["page"] == "/next")
    for report in (top, frame, after):
        assert report["shell"] == "object" and report["invoke"] == "function", report
    assert top["bridge"] and after["bridge"], (top, after)
    assert not frame["top"] and not frame["bridge"], frame

    app.close(app.main_window())
    assert app.wait_exit(20) == 0


run(test)
