"""Cut footage to three seconds, add a subtitle and export it.

    ./dev python examples/first_cut.py [FOOTAGE [OUTPUT]]

Without FOOTAGE the script makes a few seconds of its own.
"""

import subprocess
import sys
import tempfile
from pathlib import Path

from VeldraAPI import VeldraAPI


def make_footage(folder):
    path = str(Path(folder) / "footage.mp4")
    picture = ["-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30"]
    sound = ["-f", "lavfi", "-i", "sine=440"]
    subprocess.run(["ffmpeg", "-v", "error", *picture, *sound, "-t", "5", "-preset", "ultrafast", path], check=True)
    return path


def first_cut(footage, output):
    api = VeldraAPI()
    clip = api.AddClip(footage)
    if clip is None:
        sys.exit(f"Cannot read {footage}")
    api.CutClip(clip, 3000)
    api.DeleteClip(0, 3000)
    api.AddSubtitle("你好, Veldra", "", 20, -1, 500, 2000)
    if not api.ExportAll(output):
        sys.exit(f"Cannot write {output}")
    print(f"Wrote {output}")


if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as scratch:
        first_cut(
            footage=sys.argv[1] if len(sys.argv) > 1 else make_footage(scratch),
            output=sys.argv[2] if len(sys.argv) > 2 else "first_cut.mp4",
        )
