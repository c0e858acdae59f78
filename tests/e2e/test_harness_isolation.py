"""The harness's own promise: nothing a test starts outlives it, and what ends
orphaned inside a test is reaped, not left a zombie. A nested test starts a
process that leaves its session and ignores SIGTERM, and one that ends as an
orphan; once the nested test is over, neither is anywhere to be seen."""

import os
import signal
import subprocess
import sys
from pathlib import Path

import harness
from harness import processes, run

MARK = "orvik-harness-isolation-mark"

NESTED = f"""
import subprocess, sys
sys.path.insert(0, {str(Path(harness.__file__).parent)!r})
import harness

def test(e2e):
    # Leaves its session and shrugs off SIGTERM, then waits to be forgotten.
    subprocess.Popen(["sh", "-c", "trap '' TERM; sleep 600", "{MARK}-stays"],
                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL, start_new_session=True)
    # Its parent exits at once: the orphan goes to the namespace's first
    # process, and must be reaped there when it ends.
    subprocess.run(["sh", "-c", "sh -c 'sleep 5' {MARK}-orphan &"], timeout=30)
    assert any("{MARK}-orphan" in cmdline(p) for p in harness.processes())
    def zombies():
        return [p for p, (_, state) in harness.processes().items() if state == "Z"]
    e2e.wait(lambda: not zombies() and not any(
        "{MARK}-orphan" in cmdline(p) for p in harness.processes()), 30,
        "the orphan to end and be reaped")
    assert any("{MARK}-stays" in cmdline(p) for p in harness.processes())

def cmdline(pid):
    try:
        return open(f"/proc/{{pid}}/cmdline", "rb").read().decode(errors="replace")
    except OSError:
        return ""

harness.run(test)
"""


def marked():
    found = []
    for pid in processes():
        try:
            if MARK.encode() in Path(f"/proc/{pid}/cmdline").read_bytes():
                found.append(pid)
        except OSError:
            pass
    return found


def test(e2e):
    script = e2e.root / "nested_test.py"
    script.write_text(NESTED)
    env = {k: v for k, v in os.environ.items()
           if k not in (harness.INSIDE_MARK, harness.DEADLINE_MARK)}
    nested = subprocess.run([sys.executable, str(script)], cwd=str(e2e.root), env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            timeout=120)
    assert nested.returncode == 0, nested.stdout
    # The nested test's processes are in this test's process table while they
    # live; the one that would have stayed ended with the nested test.
    left = marked()
    for pid in left:
        os.kill(pid, signal.SIGKILL)
    assert left == [], left
    assert os.getpid() != 1 and processes()[1][0] == 0, "the test runs below the namespace's init"


run(test)
