"""The colour tables of the LUT filters, and their covers."""

import math
from dataclasses import dataclass
from functools import partial

from paint import BLACK, CONTENT, DAY, DUSK, WHITE, clamp, luma, mix, rgb, save_png, smooth

CUBE_POINTS = 17
COVER_SIZE = (160, 160)


@dataclass
class Grade:
    saturation: float = 1.0
    contrast: float = 0.0
    gamma: tuple = (1.0, 1.0, 1.0)
    black: tuple = BLACK  # What black becomes.
    white: tuple = WHITE

    def __call__(self, colour):
        channels = (clamp(value) for value in mix((luma(colour),) * 3, colour, self.saturation))
        channels = (clamp(value + self.contrast * (smooth(0, 1, value) - value)) for value in channels)
        return tuple(low + (high - low) * value**power
                     for value, low, high, power in zip(channels, self.black, self.white, self.gamma))


def teal_orange(colour):
    tone = Grade(0.9, 0.35)(colour)
    warmth = (luma(tone) - 0.55) * 0.2
    return (tone[0] + warmth, tone[1] + 0.01 + max(-warmth, 0) * 0.45, tone[2] - warmth * 0.9)


CUBES = {
    "film/teal_orange": teal_orange,
    "film/silver": Grade(0.12, 0.7, (1.03, 1.0, 0.96), (0.02, 0.02, 0.03)),
    "scenery/golden_hour": Grade(1.1, 0.2, (0.8, 0.96, 1.25), (0.05, 0.01, 0.02), (1.0, 0.95, 0.82)),
}
STRIPS = {
    "film/faded": Grade(0.7, -0.1, (0.95, 1.0, 1.05), (0.14, 0.12, 0.15), (0.96, 0.93, 0.87)),
    "scenery/crisp": Grade(1.3, 0.3, (0.95, 0.88, 0.82)),
    "portrait/rosy": Grade(1.1, 0.0, (0.7, 0.92, 0.8)),
}
# The file and grade of the background, then of the skin.
PAIRS = {
    "portrait/porcelain": {"filter_bg.png": Grade(0.85, 0.0, (0.95, 0.9, 0.82)),
                           "filter_skin.png": Grade(0.75, 0.0, (0.7, 0.7, 0.66))},
    "portrait/spotlight": {"bgfilter.png": Grade(0.5, 0.2, (1.35, 1.3, 1.2), white=(0.8, 0.82, 0.88)),
                           "mattingfilter.png": Grade(1.1, 0.15, (0.82, 0.86, 0.94))},
}


def write_cube(path, grade):
    steps = [i / (CUBE_POINTS - 1) for i in range(CUBE_POINTS)]
    points = (grade((r, g, b)) for b in steps for g in steps for r in steps)
    lines = (" ".join(f"{clamp(value):.3f}" for value in point) for point in points)
    (CONTENT / path).write_text("\n".join([f"LUT_3D_SIZE {CUBE_POINTS}", *lines, ""]))


def strip(grade, u, v):
    """8 x 8 tiles of 64 x 64: blue picks the tile, red runs along x and green along y."""
    x, y = int(u * 512), int(v * 512)
    return grade((x % 64 / 63, y % 64 / 63, (y // 64 * 8 + x // 64) / 63))


def spotlight(u, v):
    return 1 - smooth(0.22, 0.5, math.hypot(u - 0.5, (v - 0.5) * 0.8))


def skin(u, v):
    return max(1 - smooth(0.98, 1.02, math.hypot((u - 0.5) / 0.15, (v - 0.46) / 0.19)),
               (abs(u - 0.5) < 0.06) * (0.6 < v < 0.72))


def portrait(u, v):
    colour = mix(DAY(u, v), rgb("3b2a26"), 1 - smooth(0.98, 1.02, math.hypot((u - 0.5) / 0.2, (v - 0.43) / 0.24)))
    colour = mix(colour, rgb("c8554f"), 1 - smooth(0.98, 1.02, math.hypot((u - 0.5) / 0.33, (v - 1.02) / 0.33)))
    return mix(colour, rgb("d9a384"), skin(u, v))


def save_cover(folder, picture):
    save_png(f"lut_filter/{folder}/cover.png", COVER_SIZE, picture)


def make():
    for folder, grade in CUBES.items():
        write_cube(f"lut_filter/{folder}/filter.cube", grade)
    for folder, grade in STRIPS.items():
        save_png(f"lut_filter/{folder}/filter.png", (512, 512), partial(strip, grade))
    for folder, grade in (CUBES | STRIPS).items():
        sample = {"film": DUSK, "scenery": DAY, "portrait": portrait}[folder.split("/")[0]]
        save_cover(folder, lambda u, v: grade(sample(u, v)))

    save_png("lut_filter/portrait/spotlight/facemask.png", (128, 128), lambda u, v: (1.0, spotlight(u, v)))
    for (folder, files), subject in zip(PAIRS.items(), (skin, spotlight)):
        for name, grade in files.items():
            save_png(f"lut_filter/{folder}/{name}", (512, 512), partial(strip, grade))
        save_cover(folder, lambda u, v: mix(*(grade(portrait(u, v)) for grade in files.values()), subject(u, v)))
