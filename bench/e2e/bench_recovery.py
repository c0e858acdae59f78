#!/usr/bin/env python3
"""How soon the panel is shown again once it can be reached, in the real
program under the e2e harness's sandbox (tests/e2e/harness.py). Each run
starts the program with the panel's server stopped, so the window shows the
shell's page for an unreachable panel, then brings the server back:

  network   after the timed retries have grown long (the next is 8 s away),
            the server starts and a default route appears at once: GLib's
            network monitor reports the network, and the shell tries at once.
            Timed from the route's addition to the panel's first script
            (Date.now() in the page). Goal: under 1 s.
  back-off  no network report: the server starts 2.5 s into the 4 s wait
            between the second and third timed retries. Timed from the
            server's start to the panel's first script. Goal: under the 4 s
            step in force.

    bench_recovery.py --program PATH --out FILE.json [--runs N]
"""

import argparse
import json
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))
import harness  # noqa: E402

PANEL_PATH = "/app/pexa-web"
PAGE = """<!doctype html><title>panel</title><script>
const at = Date.now();
fetch('/report', {method: 'POST', body: JSON.stringify({kind: 'panel', at})});
</script><p>panel</p>"""
ACCENT = (0x35, 0x84, 0xE4)


def log(*parts):
    print("[bench]", *parts, file=sys.stderr, flush=True)


def shows_the_shell_page(app, win):
    # The shell's page has one accent-coloured button; the panel has none.
    rows = app.pixels(win)
    return any(all(abs(a - b) <= 6 for a, b in zip(pixel, ACCENT))
               for row in rows[::4] for pixel in row[::4])


def one_run(e2e, case, run):
    fresh = e2e.root / f"{case}-{run}"
    e2e.stop_server(443)
    e2e.set_network_available(False)
    seen = len(e2e.reports)
    app = e2e.start(env={"XDG_DATA_HOME": str(fresh / "data"),
                         "XDG_CACHE_HOME": str(fresh / "cache")})
    try:
        win = app.main_window()
        harness.wait(lambda: shows_the_shell_page(app, win), 30, "the shell's page", 0.05)
        failed = time.monotonic()
        if case == "network":
            # Timed retries at about 2, 6 and 14 s after the first failure.
            time.sleep(max(0.0, failed + 6.5 - time.monotonic()))
            e2e.start_server(443)
            back = time.time()
            e2e.set_network_available(True)
            step = 8.0
        else:
            time.sleep(max(0.0, failed + 2.5 - time.monotonic()))
            back = time.time()
            e2e.start_server(443)
            step = 4.0
        report = harness.wait(lambda: next((r for r in e2e.reports[seen:]
                                            if r.get("kind") == "panel"), None),
                              step + 10, "the panel", 0.01)
        return {"seconds": (report["at"] / 1000.0) - back, "step_seconds": step}
    finally:
        app.kill()


def main(e2e, args):
    e2e.serve(PANEL_PATH, PAGE)
    results = {"network": [], "backoff": []}
    for run in range(args.runs):
        for case in results:
            result = one_run(e2e, case, run)
            results[case].append(result)
            log(f"{case} {run + 1}/{args.runs}: {result['seconds']:.3f} s "
                f"(step {result['step_seconds']:.0f} s)")
    Path(args.out).write_text(json.dumps(results, indent=1))


def parse_args():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--runs", type=int, default=5)
    return parser.parse_args()


if __name__ == "__main__":
    arguments = parse_args()
    for name in ("program", "out"):
        setattr(arguments, name, str(Path(getattr(arguments, name)).resolve()))
    harness.os.environ["ORVIK_E2E_PROGRAM"] = arguments.program
    harness.run(lambda e2e: main(e2e, arguments))
