"""Small real media for the addresses in replies, made when first asked for."""

import os
import subprocess
import threading

# How long "sound.mp3" plays.
SOUND_MS = 2000

_FFMPEG_ARGUMENTS = {
    "video.mp4": "-f lavfi -i testsrc2=size=320x180:rate=30 -f lavfi -i sine=440 -t 2 -pix_fmt yuv420p",
    "picture.png": "-f lavfi -i testsrc2=size=160x90 -frames:v 1",
    "sticker.gif": "-f lavfi -i testsrc2=size=96x64:rate=10:duration=1",
    "sound.mp3": f"-f lavfi -i sine=440:duration={SOUND_MS / 1000:g}",
    "banner.png": "-f lavfi -i gradients=size=300x430:c0=0x3d34ac:c1=0x8cd9ff:nb_colors=2 -frames:v 1",
    "qrcode.png": "-f lavfi -i cellauto=size=33x33:rule=30:start_full=1,scale=165:165:flags=neighbor -frames:v 1",
}
_SUBTITLE = "1\n00:00:00,000 --> 00:00:01,000\n你好\n\n2\n00:00:01,000 --> 00:00:02,000\nHello\n\n"


def sample(folder, name):
    """The path of a sample, or None when there is none of that name.

    Requests that come at once are served on threads of their own: a sample is made under another name and renamed,
    so that none of them sees it half written, and each sample is made by one thread at a time.
    """
    if name == "font.ttf":
        font = subprocess.run(["fc-match", "-f", "%{file}", "sans"], capture_output=True, text=True, check=True)
        return folder / font.stdout
    if name != "subtitle.srt" and name not in _FFMPEG_ARGUMENTS:
        return None
    path = folder / name
    with _lock_of(path):
        if name == "subtitle.srt":
            partial = folder / f"partial-{name}"
            partial.write_text(_SUBTITLE, encoding="utf-8")
            os.replace(partial, path)
        elif not path.exists():
            partial = folder / f"partial-{name}"
            subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-y", *_FFMPEG_ARGUMENTS[name].split(), partial],
                           check=True)
            os.replace(partial, path)
    return path


_locks = {}
_locks_lock = threading.Lock()


def _lock_of(path):
    with _locks_lock:
        return _locks.setdefault(path, threading.Lock())
