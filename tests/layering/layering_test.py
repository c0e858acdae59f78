"""The layers hold: a source file of one library that includes a header of a
layer its library does not link fails to compile, while the same file with a
header of a layer below compiles.

Each probe is compiled with the exact command that the build uses for a real
source file of that library (from compile_commands.json), with only the source
file swapped for a one-line probe, so the include paths are the library's own.
"""

import json
import shlex
import subprocess
import sys
import tempfile
from pathlib import Path

# (a source file of the library, header it may include, header it must not)
CASES = [
    ("src/base/utf8.cpp", "base/expected.h", "url/url.h"),
    ("src/url/url.cpp", "base/expected.h", "shell/core/invocation.h"),
    ("src/shell/core/json_payload.cpp", "url/url_pattern.h", "shell/window.h"),
    ("src/shell/core/json_payload.cpp", "base/expected.h", "shell/support/gobject_ptr.h"),
    ("src/shell/support/translation.cpp", "shell/core/invocation.h", "shell/desktop/desktop_launch.h"),
    ("src/shell/desktop/desktop_launch.cpp", "shell/support/translation.h", "shell/browsing/downloads.h"),
    ("src/shell/builtins/path_builtins.cpp", "shell/support/main_thread.h", "shell/ipc/transport.h"),
    ("src/shell/ipc/transport.cpp", "shell/builtins/builtin_table.h", "shell/browsing/downloads.h"),
    ("src/shell/browsing/downloads.cpp", "shell/desktop/desktop_launch.h", "shell/ipc/transport.h"),
    ("src/shell/browsing/downloads.cpp", "shell/desktop/desktop_launch.h", "shell/recovery/load_failure_page.h"),
    ("src/shell/recovery/load_failure_page.cpp", "shell/support/resource_bundle.h", "shell/browsing/downloads.h"),
    ("src/shell/recovery/load_failure_page.cpp", "shell/support/resource_bundle.h", "shell/window.h"),
    ("src/shell/window.cpp", "shell/browsing/downloads.h", "commands/command_table.h"),
    ("src/speech/spd_say.cpp", "base/child_process.h", "update/installer_transfer.h"),
    ("src/speech/spd_say.cpp", "base/child_process.h", "shell/core/app_handle.h"),
    ("src/update/installer_transfer.cpp", "shell/core/app_handle.h", "shell/window.h"),
    ("src/update/installer_transfer.cpp", "shell/core/app_handle.h", "speech/speech_service.h"),
    ("src/commands/command_table.cpp", "update/installer_transfer.h", "shell/application.h"),
    ("src/commands/command_table.cpp", "update/installer_transfer.h", "app/app_settings.h"),
]


def command_for(commands, source):
    for entry in commands:
        if entry["file"].endswith("/" + source):
            return entry
    raise AssertionError(f"{source} is not in compile_commands.json")


def compiles(entry, header, scratch):
    probe = Path(scratch) / "probe.cpp"
    probe.write_text(f'#include "{header}"\n')
    argv = shlex.split(entry["command"])
    i = argv.index("-c")
    argv[i + 1] = str(probe)
    o = argv.index("-o")
    del argv[o:o + 2]
    argv.append("-fsyntax-only")
    done = subprocess.run(argv, cwd=entry["directory"], capture_output=True, text=True, timeout=120)
    return done.returncode == 0, done.stderr


def main():
    build_dir = Path(sys.argv[1])
    commands = json.loads((build_dir / "compile_commands.json").read_text())
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        for source, allowed, forbidden in CASES:
            entry = command_for(commands, source)
            ok, err = compiles(entry, allowed, scratch)
            if not ok:
                failures.append(f"{source}: allowed {allowed} does not compile:\n{err}")
            ok, err = compiles(entry, forbidden, scratch)
            if ok:
                failures.append(f"{source}: forbidden {forbidden} compiles")
            elif f"{forbidden}: No such file or directory" not in err:
                failures.append(f"{source}: {forbidden} failed for another reason:\n{err}")
            else:
                print(f"ok: {source} cannot include {forbidden}")
    if failures:
        print("\n".join(failures))
        sys.exit(1)


main()
