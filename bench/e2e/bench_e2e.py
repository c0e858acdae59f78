#!/usr/bin/env python3
"""End-to-end figures of the program against the floor (the bare engine), in
one run, the two programs interleaved A B A B so that the machine's drift
falls on both alike. Runs inside the e2e harness's sandbox (tests/e2e/harness.py):
https test servers for the panel host, Xvfb, openbox, a private /tmp.

    bench_e2e.py --program PATH --floor PATH --pages PATH --stall-probe PATH
                 --out FILE.json [--runs N] [--roundtrip-runs N] [--stream-runs N]
                 [--stall-runs N]

The floor runs twice in each round: as it is, and with the engine's web
process sandbox on (floor-sandboxed), as the shell has it where bubblewrap
works. Every process start gets fresh data and cache directories, so no
program finds another's or its own earlier state. Measured:

  start-up   process start to the panel page's first script (the page stamps
             Date.now(), wall clock like the launcher's);
  memory     after load and 2 s idle: summed PSS of the process tree, and the
             tree's distinct resident pages (--pages tool, from pagemap);
  roundtrip  per-call times of 2,000 sequential awaited calls after 100 to warm
             up: __SHELL__.invoke('tts_available') against a raw fetch of the
             floor's echo address;
  stream     64 MiB in 1 MiB base64 chunks (begin + chunks), decoded MB/s; the
             written file is checked against the page's SHA-256;
  stalls     the shell only, its stall-probe build (bench/stall): the longest
             lateness of a 2 ms main-loop timeout while the page streams a
             64 MiB update, makes 2,000 invokes, and makes 50 tts_speak calls
             against a fake speech dispatcher (tests/e2e/fake_speech.py).
"""

import argparse
import hashlib
import json
import os
import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))
import harness  # noqa: E402
from fake_speech import FakeSpeech  # noqa: E402
from load_failure_page import TITLE  # noqa: E402  (the product's window title)

PANEL_PATH = "/app/pexa-web"
PANEL_URL = f"https://{harness.PANEL_HOST}{PANEL_PATH}?standalone=1"
INSTALLER_NAME = "bench-installer.AppImage"
STREAM_CHUNKS = 64
CHUNK_BYTES = 1 << 20
ROUND_TRIPS = 2000
WARM_UP_CALLS = 100
STALL_INVOKES = 2000
STALL_SPEAKS = 50
PROGRAMS = ("shell", "floor", "floor-sandboxed")

PAGE_HEAD = """<!doctype html><html><head><meta charset="utf-8"><title>bench</title>
<script>
window.benchScriptAt = Date.now();
function report(value) {
  return fetch('/report', {method: 'POST', headers: {'Content-Type': 'application/json'},
                           body: JSON.stringify(value)});
}
</script>"""

START_PAGE = PAGE_HEAD + """<script>
report({kind: 'script', at: window.benchScriptAt, shell: !!window.__SHELL__});
addEventListener('load', () => report({kind: 'load', at: Date.now()}));
</script></head><body><p>start-up</p></body></html>"""

ROUNDTRIP_PAGE = PAGE_HEAD + """<script>
const shellCall = () => window.__SHELL__.invoke('tts_available');
const floorCall = () => fetch('floor://localhost/echo', {method: 'POST', body: '{}'})
    .then(response => response.text());
async function main() {
  const call = window.__SHELL__ ? shellCall : floorCall;
  for (let i = 0; i < %(warm)d; i++) await call();
  const times = new Array(%(calls)d);
  let answer;
  const begun = performance.now();
  for (let i = 0; i < times.length; i++) {
    const t0 = performance.now();
    answer = await call();
    times[i] = performance.now() - t0;
  }
  const total = performance.now() - begun;
  await report({kind: 'roundtrip', times, total, answer: String(answer),
                isolated: window.crossOriginIsolated});
}
addEventListener('load', () => main().catch(e => report({kind: 'error', text: String(e)})));
</script></head><body><p>round trip</p></body></html>""" % {"warm": WARM_UP_CALLS,
                                                         "calls": ROUND_TRIPS}

STREAM_PAGE = PAGE_HEAD + """<script>
function toBase64(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary);
}
async function shellTransfer(chunks, total) {
  await window.__SHELL__.invoke('orvik_update_begin', {filename: '%(name)s', total});
  let received;
  for (const data of chunks) received = await window.__SHELL__.invoke('orvik_update_chunk', {data});
  return received;
}
async function floorTransfer(chunks) {
  const post = (path, body) => fetch('floor://localhost/' + path, {method: 'POST', body})
      .then(response => response.ok ? response.text() : Promise.reject(response.status));
  await post('begin', '');
  let received;
  for (const data of chunks) received = await post('chunk', data);
  return Number(received);
}
async function main() {
  const chunkBytes = %(chunk)d, count = %(count)d;
  const all = new Uint8Array(chunkBytes * count);
  for (let i = 0; i < all.length; i += 65536) crypto.getRandomValues(all.subarray(i, i + 65536));
  const chunks = [];
  for (let i = 0; i < count; i++) chunks.push(toBase64(all.subarray(i * chunkBytes, (i + 1) * chunkBytes)));
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', all));
  const sha256 = Array.from(digest, b => b.toString(16).padStart(2, '0')).join('');
  const t0 = performance.now();
  const received = window.__SHELL__ ? await shellTransfer(chunks, all.length)
                                    : await floorTransfer(chunks);
  const ms = performance.now() - t0;
  await report({kind: 'stream', ms, bytes: all.length, received, sha256});
}
addEventListener('load', () => main().catch(e => report({kind: 'error', text: String(e)})));
</script></head><body><p>stream</p></body></html>""" % {"name": INSTALLER_NAME,
                                                     "chunk": CHUNK_BYTES,
                                                     "count": STREAM_CHUNKS}


# Three phases, each started by the bench (/go-<phase>) once the page has
# reported ready, so that the window of each holds that phase alone.
STALL_PAGE = PAGE_HEAD + """<script>
const until = async (path) => {
  while (!(await fetch(path)).ok) await new Promise((ok) => setTimeout(ok, 20));
};
async function main() {
  const bytes = new Uint8Array(%(chunk)d);
  crypto.getRandomValues(bytes.subarray(0, 65536));
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  const chunk = btoa(binary);
  const phases = {
    update: async () => {
      await __SHELL__.invoke('orvik_update_begin', {filename: 'stall.deb', total: %(chunk)d * %(count)d});
      for (let i = 0; i < %(count)d; i++) await __SHELL__.invoke('orvik_update_chunk', {data: chunk});
    },
    invokes: async () => {
      for (let i = 0; i < %(invokes)d; i++) {
        await __SHELL__.invoke(i %% 2 ? 'tts_available' : 'app.name');
      }
    },
    speak: async () => {
      for (let i = 0; i < %(speaks)d; i++) await __SHELL__.invoke('tts_speak', {text: 'bench ' + i});
    },
  };
  for (const phase of ['update', 'invokes', 'speak']) {
    await report({kind: 'stall-ready', phase});
    await until('/go-' + phase);
    await phases[phase]();
    await report({kind: 'stall-done', phase});
  }
}
addEventListener('load', () => main().catch(e => report({kind: 'error', text: String(e)})));
</script></head><body><p>stalls</p></body></html>""" % {"chunk": CHUNK_BYTES, "count": STREAM_CHUNKS,
                                                      "invokes": STALL_INVOKES,
                                                      "speaks": STALL_SPEAKS}
STALL_PHASES = ("update", "invokes", "speak")


# Cross-origin isolation gives performance.now() a fine resolution; without
# it the engine rounds to whole milliseconds, too coarse for one round trip.
ISOLATED = {"Cross-Origin-Opener-Policy": "same-origin",
            "Cross-Origin-Embedder-Policy": "require-corp"}


def log(*parts):
    print("[bench]", *parts, file=sys.stderr, flush=True)


# ---------------------------------------------------------------------------
# Process trees

def process_tree(pid):
    return [pid] + harness.descendants(pid)


def pss_kib(pid):
    try:
        for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
            if line.startswith("Pss:"):
                return int(line.split()[1])
    except OSError:
        pass
    return 0


def process_names(pids):
    names = []
    for pid in pids:
        try:
            names.append(Path(f"/proc/{pid}/comm").read_text().strip())
        except OSError:
            pass
    return names


# ---------------------------------------------------------------------------
# Runs

class Bench:
    def __init__(self, e2e, args):
        self.e2e = e2e
        self.args = args
        self.runs = 0
        self.floor_stream = e2e.root / "floor-stream.bin"
        self.shell_stream = Path("/tmp") / "orvik-update" / INSTALLER_NAME
        self.commands = {
            "shell": [args.program],
            "floor": [args.floor, "--title", TITLE, PANEL_URL, str(self.floor_stream)],
            "floor-sandboxed": [args.floor, "--sandbox", "--title", TITLE, PANEL_URL,
                                str(self.floor_stream)],
            "stall-probe": [args.stall_probe],
        }
        self.speech = FakeSpeech(e2e.root)

    def launch(self, which, extra_env=None):
        self.runs += 1
        fresh = self.e2e.root / f"run-{self.runs}"
        env = {"XDG_DATA_HOME": str(fresh / "data"), "XDG_CACHE_HOME": str(fresh / "cache"),
               **(extra_env or {})}
        stderr_path = fresh / "stderr"
        fresh.mkdir()
        with open(stderr_path, "wb") as stderr:
            started = time.time()
            process = harness.subprocess.Popen(
                self.commands[which], stdin=harness.subprocess.DEVNULL,
                stdout=harness.subprocess.DEVNULL, stderr=stderr,
                env=self.e2e.program_env(env), cwd=str(self.e2e.home))
        app = harness.App(self.e2e, process, str(stderr_path))
        with self.e2e._lock:
            app.first_report = len(self.e2e.reports)  # earlier ones are other runs'
        self.e2e._apps.append(app)  # the harness kills what is left on failure
        return app, started

    def end(self, app):
        tree = process_tree(app.pid)
        app.kill()
        # The engine's processes end when the UI process is gone; the next
        # run must not share the machine with them.
        harness.wait(lambda: not any(Path(f"/proc/{pid}").exists() for pid in tree[1:]),
                     20, "the engine's processes to end", 0.05)
        self.e2e._apps.remove(app)

    def report_of(self, app, kind, timeout, phase=None):

        def pick(report):
            if report.get("kind") == "error":
                raise AssertionError(f"page failed: {report['text']}\n{app.stderr_text()}")
            return report.get("kind") == kind and (phase is None or report.get("phase") == phase)

        def find():
            with self.e2e._lock:
                fresh = self.e2e.reports[app.first_report:]
            for report in fresh:
                if pick(report):
                    return report
            if not app.alive():
                raise AssertionError(f"program ended early:\n{app.stderr_text()}")
            return None
        return harness.wait(find, timeout, f"the page's {kind} report", 0.01)

    def start_and_memory(self, which):
        self.e2e.serve(PANEL_PATH, START_PAGE)
        app, started = self.launch(which)
        try:
            script = self.report_of(app, "script", 60)
            if script["shell"] != (which == "shell"):
                raise AssertionError(f"{which}: __SHELL__ presence is {script['shell']}")
            self.report_of(app, "load", 60)
            time.sleep(2.0)
            tree = process_tree(app.pid)
            pss = sum(pss_kib(pid) for pid in tree)
            pages_out = harness.subprocess.run(
                [self.args.pages, *map(str, tree)], check=True, text=True,
                stdout=harness.subprocess.PIPE).stdout.split()
            pages, page_size = int(pages_out[0]), int(pages_out[1])
            return {"startup_ms": script["at"] - started * 1000.0, "pss_kib": pss,
                    "resident_kib": pages * page_size // 1024, "processes": process_names(tree)}
        finally:
            self.end(app)

    def round_trip(self, which):
        self.e2e.serve(PANEL_PATH, ROUNDTRIP_PAGE, headers=ISOLATED)
        app, _ = self.launch(which)
        try:
            result = self.report_of(app, "roundtrip", 240)
            if which == "shell" and result["answer"] not in ("true", "false"):
                raise AssertionError(f"tts_available answered {result['answer']!r}")
            if which != "shell" and result["answer"] != "null":
                raise AssertionError(f"floor echo answered {result['answer']!r}")
            times = result["times"]
            return {"median_ms": statistics.median(times), "mean_ms": result["total"] / len(times),
                    "distinct_times": len(set(times)), "isolated": result["isolated"]}
        finally:
            self.end(app)

    def stream(self, which):
        self.e2e.serve(PANEL_PATH, STREAM_PAGE)
        app, _ = self.launch(which)
        path = self.shell_stream if which == "shell" else self.floor_stream
        try:
            result = self.report_of(app, "stream", 240)
            data = path.read_bytes()
            if len(data) != result["bytes"] or result["received"] != result["bytes"]:
                raise AssertionError(f"{which}: {len(data)} bytes written, {result['received']} "
                                     f"acknowledged, {result['bytes']} sent")
            if hashlib.sha256(data).hexdigest() != result["sha256"]:
                raise AssertionError(f"{which}: the written file's SHA-256 differs from the page's")
            return {"mb_per_s": result["bytes"] / 1e6 / (result["ms"] / 1000.0)}
        finally:
            self.end(app)
            path.unlink(missing_ok=True)


    def stalls(self):
        """The longest main-loop stall of each phase, in ms, from the probe's
        lines "stall <monotonic us> <late us>" that fall in the phase's window."""
        self.e2e.serve(PANEL_PATH, STALL_PAGE)
        for phase in STALL_PHASES:
            self.e2e.unserve(f"/go-{phase}")
        app, _ = self.launch("stall-probe", self.speech.env())
        windows = {}
        try:
            for phase in STALL_PHASES:
                self.report_of(app, "stall-ready", 120, phase)
                time.sleep(0.5)  # what the page's last answer set off settles
                begun = time.monotonic()
                self.e2e.serve(f"/go-{phase}", "go")
                self.report_of(app, "stall-done", 240, phase)
                windows[phase] = (begun, time.monotonic())
        finally:
            self.end(app)
            self.shell_stream.with_name("stall.deb").unlink(missing_ok=True)
        stalls = []
        for line in app.stderr_text().splitlines():
            parts = line.split()
            if len(parts) == 3 and parts[0] == "stall":
                stalls.append((int(parts[1]) / 1e6, int(parts[2]) / 1e3))
        result = {}
        for phase, (begun, ended) in windows.items():
            inside = [late for at, late in stalls if begun <= at <= ended]
            result[f"{phase}_max_ms"] = max(inside, default=0.0)
            result[f"{phase}_over_16ms"] = sum(1 for late in inside if late > 16.0)
            result[f"{phase}_s"] = ended - begun
        return result


def interleaved(bench, measure, runs):
    results = {which: [] for which in PROGRAMS}
    for run in range(runs):
        for which in PROGRAMS:
            result = measure(which)
            results[which].append(result)
            log(f"{measure.__name__} {run + 1}/{runs} {which}: "
                + ", ".join(f"{k}={v:.3f}" if isinstance(v, float) else f"{k}={v}"
                            for k, v in result.items() if k != "processes"))
    return results


def main(e2e, args):
    bench = Bench(e2e, args)
    # One start of each first: the first start after boot pays for cold
    # library pages, which neither program should carry alone.
    for which in PROGRAMS:
        bench.start_and_memory(which)
    results = {
        "start": interleaved(bench, bench.start_and_memory, args.runs),
        "roundtrip": interleaved(bench, bench.round_trip, args.roundtrip_runs),
        "stream": interleaved(bench, bench.stream, args.stream_runs),
        "stalls": [],
    }
    for run in range(args.stall_runs):
        result = bench.stalls()
        results["stalls"].append(result)
        log(f"stalls {run + 1}/{args.stall_runs}: "
            + ", ".join(f"{k}={v:.1f}" if isinstance(v, float) else f"{k}={v}"
                        for k, v in result.items()))
    Path(args.out).write_text(json.dumps(results, indent=1))


def parse_args():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--pages", required=True)
    parser.add_argument("--stall-probe", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--roundtrip-runs", type=int, default=7)
    parser.add_argument("--stream-runs", type=int, default=7)
    parser.add_argument("--stall-runs", type=int, default=3)
    return parser.parse_args()


if __name__ == "__main__":
    arguments = parse_args()
    # Programs start in the sandbox's home; the output must outlive its /tmp.
    for name in ("program", "floor", "pages", "stall_probe", "out"):
        setattr(arguments, name, str(Path(getattr(arguments, name)).resolve()))
    harness.run(lambda e2e: main(e2e, arguments))
