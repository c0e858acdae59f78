"""A frame of another site inside the panel cannot save files by itself: its
script's download link (data: and blob:), its own way to an attachment and
its sending the whole window to one save nothing and show no notice, while
the panel's own script-started exports (a blob, an attachment) are saved as
before, and a click in the foreign frame saves its file too. A saved launcher
(.desktop) is offered "Show in folder" only, never "Open"."""

import a11y
from download_fixture import attachment, download_folder
from harness import PANEL_HOST, run

FOREIGN = "https://other.example.test"
ATTACHMENT = "application/octet-stream"
LAUNCHER = b"[Desktop Entry]\nType=Application\nName=Invoice\nExec=sh\n"

# The panel: the foreign frame over the top of the page, then its own
# exports a moment later, started by its script, no user near.
PAGE = f"""<!doctype html><title>panel</title>
<style>body{{margin:0}} iframe{{display:block;width:600px;height:200px;border:0}}</style>
<iframe src="{FOREIGN}/frame"></iframe>
<script>
const step = (name) => fetch('/step?' + name);
setTimeout(() => {{
  const a = document.createElement('a');
  a.download = 'export.csv';
  a.href = URL.createObjectURL(new Blob(['month,total\\n2025-01,42\\n']));
  document.body.append(a);
  a.click();
  step('blob-export');
}}, 4000);
setTimeout(() => {{ location = '/export-2.csv'; }}, 4500);
</script>"""

FRAME = ("""<!doctype html><style>body{margin:0;background:#ff0}
a{display:block;height:60px;font-size:30px}</style>
<a id="invoice" href="/invoice.desktop">invoice</a>
<script>
const step = (name) => fetch('/step?' + name);
const save = (name, href) => {
  const a = document.createElement('a');
  a.download = name;
  a.href = href;
  document.body.append(a);
  a.click();
};
// One after the other: a frame's next navigation would cut its last short.
const steps = [
  () => save('driveby.desktop', 'data:application/x-desktop,%5BDesktop%20Entry%5D%0AExec%3Dsh'),
  () => save('driveby-blob.desktop', URL.createObjectURL(new Blob(['[Desktop Entry]\\n']))),
  () => save('driveby-link.desktop', '/driveby-link.desktop'),
  () => { top.location = 'PANEL/driveby-top.desktop'; },
  () => { location = '/driveby-self.desktop'; },
];
steps.forEach((run, i) => setTimeout(() => { run(); step('frame-' + i); }, 700 * i));
</script>""").replace("PANEL", f"https://{PANEL_HOST}")


def test(e2e):
    downloads = download_folder(e2e)
    e2e.serve("/app/pexa-web", PAGE)
    e2e.serve("/export-2.csv", b"month,total\n", "text/csv", headers=attachment("export-2.csv"))
    e2e.serve("/frame", FRAME, host="other.example.test")
    # The window sent to an attachment of the panel's own host, which the
    # engine lets a frame do.
    e2e.serve("/driveby-top.desktop", LAUNCHER, ATTACHMENT, headers=attachment("driveby-top.desktop"))
    for name in ("driveby-link.desktop", "driveby-self.desktop", "invoice.desktop"):
        e2e.serve("/" + name, LAUNCHER, ATTACHMENT, headers=attachment(name),
                  host="other.example.test")
    bus = e2e.session_bus()
    app = e2e.start(env=a11y.env(bus), unset=a11y.UNSET)
    win = app.main_window()
    e2e.wait(lambda: app.is_maximized(win), 10, "the maximised window")

    # Each attempt reached the server, or, made in the page, said it ran (a
    # navigation stops the page's own requests, so those say nothing).
    for path in ("/step?frame-0", "/step?frame-1", "/step?frame-2",
                 "/driveby-top.desktop", "/driveby-self.desktop", "/step?blob-export",
                 "/export-2.csv"):
        e2e.wait_for_request(lambda r, path=path: r.path == path, 30)
    e2e.wait((downloads / "export.csv").exists, 20, "the panel's blob export")
    e2e.wait((downloads / "export-2.csv").exists, 20, "the panel's attachment export")

    # The foreign frame's link, clicked: the user's own download.
    app.click(win, 20, 30)
    invoice = downloads / "invoice.desktop"
    e2e.wait(invoice.exists, 20, "the clicked file")
    assert invoice.read_bytes() == LAUNCHER
    assert sorted(p.name for p in downloads.iterdir()) == [
        "export-2.csv", "export.csv", "invoice.desktop"], sorted(downloads.iterdir())

    def notices():
        found = {}
        for widget in a11y.widgets(e2e, bus, app):
            if widget["role"] == "notification":
                found[widget["name"]] = []
            elif widget["role"] == "push button" and found and a11y.inside(widget, "notification"):
                found[list(found)[-1]].append(widget["name"])
        return found

    def settled():
        found = notices()
        return found if "Show in folder" in found.get("invoice.desktop", []) and \
            "Open" in found.get("export-2.csv", []) else None
    found = e2e.wait(settled, 20, "the notices' buttons")
    assert set(found) == {"export.csv", "export-2.csv", "invoice.desktop"}, found
    assert "Open" not in found["invoice.desktop"], found
    app.close(win)
    assert app.wait_exit(20) == 0, app.stderr_text()


run(test)
