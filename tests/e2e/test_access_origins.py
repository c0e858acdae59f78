"""Who may call native commands, judged in the real program: the main window
walks through pages of many origins (navigating from the panel, as a user
would), and every page reports what __SHELL__.invoke answered it. Also a
cross-origin iframe inside the panel, and an allowed subdomain iframe."""

import json
from urllib.parse import quote

import harness
from harness import run

PANEL = harness.PANEL_HOST
DOMAIN = harness.PRODUCT_DOMAIN

# (page address, allowed?)
WALK = [
    (f"https://{DOMAIN}/probe", False),               # the bare product domain
    (f"http://{PANEL}/probe", False),                  # plain http
    (f"https://{PANEL}:8443/probe", False),            # another port
    (f"https://{PANEL}:443/deep/path/probe?q=1#f", True),  # the default port, any path
    (f"https://a.{DOMAIN}/probe", True),               # one label in front
    (f"https://x.y.{DOMAIN}/probe", True),             # two labels in front
    ("https://other.example.test/probe", False),       # a foreign host
    ("http://127.0.0.1/probe", False),
    ("http://localhost/probe", False),
    (f"https://{PANEL}/probe", True),                  # back on the panel: allowed again
]

# Runs the probes of one page, reports them, then goes on to the next address.
PROBE = """<!doctype html><script>
(async () => {
  const settle = (p) => p.then((v) => ({ok: v}), (e) => ({err: e}));
  const report = {page: location.href.split('#')[0], top: window.top === window};
  report.speak = await settle(__SHELL__.invoke('tts_speak', {}));
  report.name = await settle(__SHELL__.invoke('app.name'));
  await fetch('https://%(panel)s/report', {method: 'POST', body: JSON.stringify(report)});
  const rest = JSON.parse(decodeURIComponent(location.hash.slice(1) || '%%5B%%5D'));
  if (window.top === window && rest.length) location.href = rest[0] + '#' + encodeURIComponent(JSON.stringify(rest.slice(1)));
})();
</script>""" % {"panel": PANEL}


def chain(addresses):
    # Each page gets the rest of the walk in its fragment. An address with a
    # fragment of its own is taken without it (the fragment carries the walk).
    return [a.split("#")[0] for a in addresses]


def test(e2e):
    walk = chain([address for address, _ in WALK])
    first = walk[0] + "#" + quote(json.dumps(walk[1:]))
    e2e.serve("/probe", PROBE)
    e2e.serve("/deep/path/probe", PROBE)
    e2e.serve("/frame", PROBE)
    panel = ("<!doctype html><title>panel</title>"
             "<iframe src='https://other.example.test/frame'></iframe>"
             f"<iframe src='https://a.{DOMAIN}/frame'></iframe>"
             # The walk starts once the test has the reports of both frames
             # and serves /walk.
             "<script>(async () => {"
             "  while (!(await fetch('/walk')).ok) await new Promise((ok) => setTimeout(ok, 100));"
             f"  location.href = {json.dumps(first)};"
             "})();</script>"
             + PROBE)
    e2e.serve("/app/pexa-web", panel)
    # The reporting endpoint answers CORS for every page that reports.
    app = e2e.start()

    def report_for(page, top=True):
        return e2e.wait_for_report(lambda r: r.get("page") == page and r.get("top") == top, 60)

    allowed_name = {"ok": "Orvik-pexa-web"}
    missing_text = {"err": "invalid args `text` for command `tts_speak`: "
                           "command tts_speak missing required key text"}

    def refused(name):
        return {"err": f"Command {name} not allowed by ACL"}

    home = report_for(f"https://{PANEL}/app/pexa-web?standalone=1")
    assert home["speak"] == missing_text and home["name"] == allowed_name, home

    foreign = report_for("https://other.example.test/frame", top=False)
    assert foreign["speak"] == refused("tts_speak"), foreign
    assert foreign["name"] == refused("app.name"), foreign
    sub = report_for(f"https://a.{DOMAIN}/frame", top=False)
    assert sub["speak"] == missing_text and sub["name"] == allowed_name, sub
    e2e.serve("/walk", "go")

    for (address, allowed), page in zip(WALK, walk):
        got = report_for(page.replace(":443/", "/"))
        if allowed:
            assert got["speak"] == missing_text and got["name"] == allowed_name, (address, got)
        else:
            assert got["speak"] == refused("tts_speak"), (address, got)
            assert got["name"] == refused("app.name"), (address, got)
    assert app.alive()


run(test)
