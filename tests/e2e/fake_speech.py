"""A logging `which` and a fake `spd-say`, put first on the program's PATH.

Each run appends one record (program name, then its arguments) to one log,
written in a single write so that runs side by side cannot interleave.
"""

import os
from pathlib import Path

_RECORD = """\
#!/bin/sh
record=$(printf '%s\\037' {name} "$@"; printf '\\036')
printf '%s' "$record" >> {log}
"""


class FakeSpeech:
    def __init__(self, root, cancel_seconds=0):
        """cancel_seconds: how long `spd-say -C` takes, as a dispatcher that
        is slow to answer (it is logged when it starts)."""
        self.bin = Path(root) / "fake-speech-bin"
        self.bin.mkdir()
        self.log = self.bin / "runs.log"
        self._write("which", "[ -x " + str(self.bin / "spd-say") + " ]\n")
        cancel = f'[ "$1" = -C ] && /bin/sleep {cancel_seconds}\n' if cancel_seconds else ""
        self._write("spd-say", cancel + "exit 0\n")

    def _write(self, name, answer):
        path = self.bin / name
        path.write_text(_RECORD.format(name=name, log=self.log) + answer)
        path.chmod(0o755)

    def env(self):
        return {"PATH": f"{self.bin}:{os.environ.get('PATH', '/usr/bin:/bin')}"}

    def runs(self):
        """Every logged run as a list: program name, then its arguments."""
        if not self.log.exists():
            return []
        text = self.log.read_bytes().decode("utf-8")
        return [record.split("\x1f")[:-1] for record in text.split("\x1e")[:-1]]
