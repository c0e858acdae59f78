"""Fake desktop services on a test's private session bus
(fake_desktop_service.py under Debian's python3, which has python3-gi)."""

import json
import select
import subprocess
from pathlib import Path

from harness import TOOL_TIMEOUT

SCRIPT = Path(__file__).resolve().parent / "fake_desktop_service.py"
PYTHON = "/usr/bin/python3"  # Debian's, with python3-gi


class Service:
    """A running fake service. Called, it lists the calls it recorded so far
    ([{"method", "args"}, with "answer" where the method answers one value]);
    emit() has it send a signal of its interface."""

    def __init__(self, process, record):
        self._process = process
        self._record = record

    def __call__(self):
        if not self._record.exists():
            return []
        return [json.loads(line) for line in self._record.read_text().splitlines() if line]

    def emit(self, signal, *args):
        self._process.stdin.write(json.dumps({"signal": signal, "args": list(args)}) + "\n")
        self._process.stdin.flush()


def start_service(e2e, bus, kind):
    """Starts fake_desktop_service.py `kind` on `bus`; answers its Service."""
    record = e2e.root / f"service-{kind}.jsonl"
    service = subprocess.Popen([PYTHON, str(SCRIPT), kind, str(record)],
                               env={**e2e.x_env, "DBUS_SESSION_BUS_ADDRESS": bus},
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    e2e._processes.append(service)
    ready, _, _ = select.select([service.stdout], [], [], TOOL_TIMEOUT)
    if not ready or service.stdout.readline().strip() != "ready":
        raise RuntimeError(f"the fake {kind} service did not start")
    return Service(service, record)
