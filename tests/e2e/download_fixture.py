"""What the download tests share: the user's download folder, the headers of
an attachment, and a download that stays running (half sent, then silent)."""


def download_folder(e2e):
    """Makes ~/Downloads the user's download folder (user-dirs.dirs); answers it."""
    folder = e2e.home / "Downloads"
    folder.mkdir(exist_ok=True)
    (e2e.home / ".config").mkdir(exist_ok=True)
    (e2e.home / ".config/user-dirs.dirs").write_text('XDG_DOWNLOAD_DIR="$HOME/Downloads"\n')
    return folder


def attachment(name):
    return {"Content-Disposition": f'attachment; filename="{name}"'}


def serve_stalled(e2e, name="stalled.bin"):
    """/<name>: an attachment whose connection stalls halfway until the test ends."""
    e2e.serve("/" + name, b"y" * 200_000, "application/octet-stream", headers=attachment(name),
              cut_after=50_000, stall=True)
