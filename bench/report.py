#!/usr/bin/env python3
"""Prints the one table of scripts/bench.sh from its result folder: e2e.json
(bench_e2e.py) and the Google Benchmark JSON files of the micro-benchmarks.

End-to-end ratios are taken pair by pair (a shell run and the floor run right
after it) and the median of those is judged against the goal, so that drift of
the shared machine between pairs does not enter a ratio.
"""

import json
import os
import platform
import statistics
import subprocess
import sys
from pathlib import Path

# figure, key in e2e.json, value key, unit scale, unit, goal test, goal text
# (no test: the figure is shown, not judged)
E2E_FIGURES = [
    ("start-up to first page script", "start", "startup_ms", 1.0, "ms",
     lambda r: r <= 1.10, "<= 1.10x"),
    ("memory, PSS of the process tree", "start", "pss_kib", 1 / 1024, "MiB",
     lambda r: r <= 1.10, "<= 1.10x"),
    ("memory, distinct resident pages", "start", "resident_kib", 1 / 1024, "MiB",
     lambda r: r <= 1.10, "<= 1.10x"),
    # Judged on the mean: the page's timer moves in 20 us steps, so the
    # median of single calls cannot tell a few per cent apart; the mean is the
    # run's whole time over its calls. The median is shown beside it.
    ("call round trip, mean of 2,000", "roundtrip", "mean_ms", 1000.0, "us",
     lambda r: r <= 1.15, "<= 1.15x"),
    ("call round trip, median of 2,000", "roundtrip", "median_ms", 1000.0, "us", None, "none"),
    ("streaming 64 MiB, decoded", "stream", "mb_per_s", 1.0, "MB/s",
     lambda r: r >= 0.85, ">= 0.85x"),
]

# The same figures against the floor with the engine's sandbox on, as the
# shell runs it: the tighter goals hold there.
SANDBOXED_GOALS = {
    "startup_ms": (lambda r: r <= 1.00, "<= 1.00x"),
    "pss_kib": (lambda r: r <= 1.05, "<= 1.05x"),
    "resident_kib": (lambda r: r <= 1.00, "<= 1.00x"),
    "mean_ms": (lambda r: r <= 1.02, "<= 1.02x"),
    "mb_per_s": (lambda r: r >= 0.95, ">= 0.95x"),
}

# Longest main-loop stall, per phase of bench_e2e.py's stall run.
STALL_GOAL_MS = 16.0
STALL_FIGURES = [
    ("during a 64 MiB update", "update"),
    ("during 2,000 invokes", "invokes"),
    ("during 50 tts_speak", "speak"),
]


def machine():
    def run(*cmd):
        try:
            return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  text=True).stdout.strip()
        except OSError:
            return "?"
    model = next((line.split(":", 1)[1].strip() for line in run("lscpu").splitlines()
                  if line.startswith("Model name")), platform.processor() or "?")
    memory = next((int(line.split()[1]) // (1024 * 1024) for line in
                   Path("/proc/meminfo").read_text().splitlines()
                   if line.startswith("MemTotal")), 0)
    debian = Path("/etc/debian_version").read_text().strip() \
        if Path("/etc/debian_version").exists() else "?"
    return (f"{model}, {os.cpu_count()} CPUs, {memory} GiB; Linux {platform.release()}, "
            f"Debian {debian}; WebKitGTK {run('pkg-config', '--modversion', 'webkit2gtk-4.1')}; "
            f"load average at the end {os.getloadavg()[0]:.1f}")


def e2e_rows(results, floor="floor", goals=None):
    rows, misses = [], []
    for name, group, key, scale, unit, passes, goal in E2E_FIGURES:
        if goals is not None:
            passes, goal = goals.get(key, (None, "none"))
        pairs = list(zip(results[group]["shell"], results[group].get(floor, [])))
        if not pairs:
            continue
        shell = statistics.median(run[key] for run, _ in pairs) * scale
        other = statistics.median(run[key] for _, run in pairs) * scale
        ratio = statistics.median(a[key] / b[key] for a, b in pairs)
        verdict = "" if passes is None else "pass" if passes(ratio) else "MISS"
        if verdict == "MISS":
            misses.append(f"{name} ({floor})")
        rows.append((name, f"{shell:,.1f} {unit}", f"{other:,.1f} {unit}", f"{ratio:.3f}x",
                     goal, verdict, str(len(pairs))))
    return rows, misses


def stall_rows(runs):
    """Judged on the worst run: the goal is that no stall exceeds one frame."""
    rows, misses = [], []
    for name, phase in STALL_FIGURES:
        maxima = [run[f"{phase}_max_ms"] for run in runs]
        over = [run[f"{phase}_over_16ms"] for run in runs]
        if not maxima:
            continue
        worst = max(maxima)
        verdict = "pass" if worst <= STALL_GOAL_MS else "MISS"
        if verdict == "MISS":
            misses.append(f"stall {name}")
        # The probe reports only stalls over 1 ms.
        shown = lambda ms: f"{ms:.1f} ms" if ms > 0 else "< 1 ms"
        rows.append((f"longest main-loop stall, {name}", shown(worst),
                     shown(statistics.median(maxima)), str(max(over)),
                     f"<= {STALL_GOAL_MS:.0f} ms", verdict, str(len(runs))))
    return rows, misses


# figure, key in recovery.json; every run is judged: under 1 s after the
# network's report, under the back-off step in force after a timed retry
RECOVERY_FIGURES = [
    ("panel back after the network's return", "network"),
    ("panel back after the server's return", "backoff"),
]


def recovery_rows(results):
    rows, misses = [], []
    for name, key in RECOVERY_FIGURES:
        runs = results.get(key, [])
        if not runs:
            continue
        seconds = [run["seconds"] for run in runs]
        limit = 1.0 if key == "network" else min(run["step_seconds"] for run in runs)
        verdict = "pass" if max(seconds) < limit else "MISS"
        if verdict == "MISS":
            misses.append(name)
        rows.append((name, f"{statistics.median(seconds) * 1000:,.0f} ms",
                     f"{max(seconds) * 1000:,.0f} ms",
                     "< 1 s" if key == "network" else f"< {limit:.0f} s (the step)", verdict,
                     str(len(runs))))
    return rows, misses


def micro(folder):
    figures = {}
    for path in sorted(folder.glob("micro-*.json")):
        for entry in json.loads(path.read_text()).get("benchmarks", []):
            if entry.get("run_type", "iteration") == "iteration":
                figures[entry["name"]] = entry
    return figures


def ns(entry):
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[entry.get("time_unit", "ns")]
    return entry["real_time"] * scale


def micro_rows(figures):
    rows = []

    def per_second(entry):
        return entry["bytes_per_second"] / 1e9

    decode, copy = figures.get("BM_DecodeChunk"), figures.get("BM_CopySameBytes")
    if decode and copy:
        rows.append(("chunk decoding, 1 MiB base64", f"{per_second(decode):.2f} GB/s",
                     f"memcpy {per_second(copy):.1f} GB/s",
                     f"{per_second(decode) / per_second(copy):.3f}x"))
    transport = figures.get("decode_chunk_request/Transport")
    general = figures.get("decode_chunk_request/GeneralParser")
    if transport:
        rows.append(("argument decoding, 1 MiB chunk request", f"{ns(transport) / 1e3:.0f} us",
                     f"general JSON parser {ns(general) / 1e3:.0f} us" if general else "",
                     f"{ns(transport) / ns(general):.3f}x" if general else ""))
    for case in ("Panel", "Subdomain", "Refused"):
        entry = figures.get(f"resolve/{case}")
        if entry:
            rows.append((f"access-policy resolution, {case.lower()}", f"{ns(entry):.0f} ns", "", ""))
    blake2b = figures.get(f"BM_Blake2bInMemory/{64 << 20}/real_time")
    if blake2b:
        rows.append(("BLAKE2b-512 alone, 64 MiB in memory", f"{per_second(blake2b):.2f} GB/s", "", ""))
    for size, label in ((64 << 20, "64 MiB"), (1 << 30, "1 GiB")):
        read = figures.get(f"BM_ReadOnly/{size}/real_time")
        check = figures.get(f"BM_VerifyPrehashed/{size}/real_time")
        if check:
            # The goal: at least 0.9 times the speed of BLAKE2b alone.
            rows.append((f"signature check, {label} installer",
                         f"{per_second(check):.2f} GB/s, {ns(check) / 1e6:,.0f} ms",
                         f"reading alone {per_second(read):.1f} GB/s" if read else "",
                         f"{per_second(check) / per_second(blake2b):.3f}x of BLAKE2b (>= 0.90x)"
                         if blake2b else ""))
    parse = figures.get("BM_ParsePanelUrl")
    if parse:
        rows.append(("URL parse, panel address", f"{ns(parse):.0f} ns", "", ""))
    return rows


def table(header, rows):
    widths = [max(len(str(cell)) for cell in column) for column in zip(header, *rows)]
    line = lambda cells: "| " + " | ".join(str(c).ljust(w) for c, w in zip(cells, widths)) + " |"
    return "\n".join([line(header), "|" + "|".join("-" * (w + 2) for w in widths) + "|",
                      *map(line, rows)])


def main():
    folder = Path(sys.argv[1])
    misses = []
    out = [f"Machine: {machine()}", ""]
    e2e_path = folder / "e2e.json"
    if e2e_path.exists():
        results = json.loads(e2e_path.read_text())
        rows, misses = e2e_rows(results)
        out += [table(("end to end", "shell", "floor", "ratio", "goal", "", "pairs"), rows), ""]
        rows, missed = e2e_rows(results, "floor-sandboxed", SANDBOXED_GOALS)
        misses += missed
        if rows:
            out += [table(("end to end", "shell", "sandboxed floor", "ratio", "goal", "", "pairs"),
                          rows), ""]
        rows, missed = stall_rows(results.get("stalls", []))
        misses += missed
        if rows:
            out += [table(("shell", "worst run", "median run", "ticks > 16 ms", "goal", "",
                           "runs"), rows), ""]
    recovery_path = folder / "recovery.json"
    if recovery_path.exists():
        rows, missed = recovery_rows(json.loads(recovery_path.read_text()))
        misses += missed
        out += [table(("recovery", "median", "worst", "goal", "", "runs"), rows), ""]
    rows = micro_rows(micro(folder))
    if rows:
        out += [table(("micro-benchmark", "figure", "against", "ratio"), rows)]
    if misses:
        out += ["", "missed: " + "; ".join(misses)]
    print("\n".join(out))
    return 1 if misses else 0


if __name__ == "__main__":
    sys.exit(main())
