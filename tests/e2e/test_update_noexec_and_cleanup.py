"""The update path's own refusals and clean-up in the real program, in
Persian. With TMPDIR on a noexec mount the begin of an AppImage is refused
with a text that names the folder, while a package (which xdg-open opens)
still streams there; that begin clears the update directory of the
installers earlier updates left, but keeps other files, a symbolic link and
what it points at; without xdg-open the package's hand-off is refused with a
text that names it, and the shell stays. Every begin and hand-off leaves one
line in the program's log (its standard error here)."""

import os
import subprocess

from harness import TOOL_TIMEOUT, run

NOEXEC = ("نصب‌کننده را نمی‌توان از پوشهٔ به‌روزرسانی {folder} اجرا کرد: سامانهٔ پرونده‌های آن "
          "اجازهٔ اجرای برنامه را نمی‌دهد (noexec)")
NO_OPENER = "بسته را نمی‌توان باز کرد: برنامهٔ xdg-open نصب نیست (بستهٔ xdg-utils)"


def test(e2e):
    mounted = e2e.root / "noexec"
    mounted.mkdir()
    subprocess.run(["mount", "-t", "tmpfs", "-o", "noexec,size=4m,mode=0777", "tmpfs",
                    str(mounted)], check=True, timeout=TOOL_TIMEOUT)
    try:
        update_dir = mounted / "orvik-update"
        update_dir.mkdir(mode=0o700)
        (update_dir / "Setup-1.0.AppImage").write_bytes(b"left by an earlier update")
        (update_dir / "notes.txt").write_text("not an installer")
        victim = e2e.root / "victim.deb"
        victim.write_text("precious")
        os.symlink(victim, update_dir / "link.deb")
        no_tools = e2e.root / "no-tools"
        no_tools.mkdir()

        e2e.serve("/app/pexa-web", "<!doctype html><title>panel</title>" + e2e.control_script())
        app = e2e.start(env={"TMPDIR": str(mounted), "LANG": "fa_IR.UTF-8",
                             "PATH": str(no_tools)})
        app.main_window()
        image = e2e.call("orvik_update_begin", {"filename": "Setup.AppImage"})
        assert image == {"err": NOEXEC.format(folder=update_dir)}, image
        assert (update_dir / "Setup-1.0.AppImage").exists()  # a refused begin clears nothing

        package = update_dir / "app-2.0.deb"
        assert e2e.call("orvik_update_begin", {"filename": "app-2.0.deb", "total": 3}) \
            == {"ok": str(package)}
        assert sorted(p.name for p in update_dir.iterdir()) \
            == ["app-2.0.deb", "link.deb", "notes.txt"], list(update_dir.iterdir())
        assert os.readlink(update_dir / "link.deb") == str(victim)
        assert victim.read_text() == "precious"

        assert e2e.call("orvik_update_chunk", {"data": "QUJD"}) == {"ok": 3}
        assert e2e.call("orvik_update_install") == {"err": NO_OPENER}
        assert e2e.call("app.name") == {"ok": "Orvik-pexa-web"}
        assert app.alive(), app.stderr_text()

        lines = [line.split(": ", 2)[2] for line in app.stderr_text().splitlines()
                 if line.startswith("orvik-update-Message: ")]
        assert lines == [
            f"begin refused: {update_dir}/Setup.AppImage: {NOEXEC.format(folder=update_dir)}",
            f"begin accepted: {package}, removed 1 earlier installer",
            f"install refused: {package}: {NO_OPENER}",
        ], app.stderr_text()
        app.close(app.main_window())
        assert app.wait_exit(20) == 0, app.stderr_text()
    finally:
        for leftover in e2e._apps:
            leftover.kill()
        subprocess.run(["umount", str(mounted)], check=False, timeout=TOOL_TIMEOUT)


run(test)
