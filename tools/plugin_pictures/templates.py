"""The decorations of the text templates; and the thumbnails of the templates and of the letter styles, which the
engine draws from their files."""

import math
import subprocess
from pathlib import Path

from assets import box
from paint import CONTENT, WHITE, mix, rgb, smooth, save_png, star

FOLDER = "TextTemplatePlugin"
# Built with the rest (`./dev build content_frames`); it draws every template through the engine's own compositor.
FRAMES = Path(__file__).resolve().parents[2] / "build/tools/plugin_pictures/frames/content_frames"


def shape(size, distance, top, bottom=None):
    """A shape from its signed distance in pixels, with the origin at the centre, shaded from top to bottom."""

    def picture(u, v):
        inside = smooth(1, -1, distance((u - 0.5) * size[0], (v - 0.5) * size[1]))
        return (*mix(rgb(top), rgb(bottom or top), v), inside)

    return size, picture


def divider(x, y):
    line = max(abs(y) - 3.2 * (1 - (abs(x) / 680) ** 3), 44 - abs(x))
    return min(line, (abs(x) + abs(y) - 18) * 0.7)


def quote_mark(x, y):
    """An opening mark: two dots with tails that curl up to the right."""

    def comma(x):
        tail = max(math.hypot(x - 44, y - 26) - 76, 62 - math.hypot(x - 52, y - 22), x - 22, y - 26)
        return min(math.hypot(x, y - 26) - 32, tail)

    return min(comma(x + 42), comma(x - 42))


def burst(x, y):
    tooth = abs(math.atan2(y, x) * 14 / math.tau % 1 - 0.5)
    return (math.hypot(x, y) - 152 - 60 * tooth) * 0.75


def pin(x, y):
    tip = max((abs(x) + (y - 106) * 0.62) * 0.85, 10 - y)
    return max(min(math.hypot(x, y + 30) - 72, tip), 28 - math.hypot(x, y + 30))


def crescent(x, y):
    return max(math.hypot(x, y) - 96, 84 - math.hypot(x + 42, y + 26))


# The templates show them at half size, so that they stay sharp when a clip is enlarged.
DECORATIONS = {
    "lower_third/images/bar.png": shape((32, 280), lambda x, y: box(x, y, 14, 138, 6), "ffd45e", "ff9d2e"),
    "chapter_title/images/divider.png": shape((1360, 40), divider, "f2cd84"),
    "quote_card/images/open.png": shape((160, 128), quote_mark, "ffc94d"),
    "quote_card/images/close.png": shape((160, 128), lambda x, y: quote_mark(-x, -y), "ffc94d"),
    "sale_badge/images/burst.png": shape((368, 368), burst, "ff4d3a", "e5262c"),
    "neon_sign/images/star.png": ((220, 220), lambda u, v: (*WHITE, star(2 * u - 1, 2 * v - 1))),
    "location_tag/images/pin.png": shape((152, 216), pin, "ff6a5c", "e8334a"),
    "vertical_verse/images/moon.png": shape((200, 200), crescent, "fff4c9", "f2cd84"),
}


def make():
    for path, (size, picture) in DECORATIONS.items():
        save_png(f"{FOLDER}/{path}", size, picture)
    if not FRAMES.exists():
        raise SystemExit(f"Build {FRAMES.name} first: the thumbnails are drawn by the engine")
    # Its contact sheets are only for looking at; the thumbnails land in content/.
    subprocess.run([FRAMES, CONTENT, CONTENT.parent / "build/content_frames", "--thumbnails"], check=True)
