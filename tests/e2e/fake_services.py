"""Fake desktop services on a test's private session bus
(fake_desktop_service.py under Debian's python3, which has python3-gi)."""

import json
import select
import subprocess
from pathlib import Path

from harness import TOOL_TIMEOUT

SCRIPT = Path(__file__).resolve().parent / "fake_desktop_service.py"
PYTHON = "/usr/bin/python3"  # Debian's, with python3-gi


def start_service(e2e, bus, kind):
    """Starts fake_desktop_service.py `kind` on `bus`; answers a function that
    lists the calls it recorded so far ([{"method", "args"}])."""
    record = e2e.root / f"service-{kind}.jsonl"
    service = subprocess.Popen([PYTHON, str(SCRIPT), kind, str(record)],
                               env={**e2e.x_env, "DBUS_SESSION_BUS_ADDRESS": bus},
                               stdout=subprocess.PIPE, text=True)
    e2e._processes.append(service)
    ready, _, _ = select.select([service.stdout], [], [], TOOL_TIMEOUT)
    if not ready or service.stdout.readline().strip() != "ready":
        raise RuntimeError(f"the fake {kind} service did not start")

    def calls():
        if not record.exists():
            return []
        return [json.loads(line) for line in record.read_text().splitlines() if line]
    return calls
