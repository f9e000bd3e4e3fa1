#!/usr/bin/env python3
"""Draws the pictures that the engine embeds: colour grades, mask shapes and the rotate icon.

The results are committed. Run this again only after changing it; it needs the ffmpeg program.
"""

import math
import subprocess
from pathlib import Path

RESOURCES = Path(__file__).resolve().parent.parent / "resources" / "engine"


def save(name, width, height, pixel_format, pixels):
    path = RESOURCES / name
    path.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(
        ["ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", pixel_format, "-s", f"{width}x{height}",
         "-i", "-", "-pred", "mixed", "-compression_level", "9", "-flags", "+bitexact", str(path)],
        input=bytes(pixels), check=True)


def clamp(value):
    return min(max(value, 0.0), 1.0)


def mix(a, b, share):
    return [x + (y - x) * share for x, y in zip(a, b)]


def to_bytes(colour):
    return [round(clamp(channel) * 255) for channel in colour]


# Colour grades. The filters apply a quarter of their table, so these are bold.
# name: (saturation, contrast, what black becomes, gamma per channel, what white becomes)
GRADES = {
    "1977": (0.9, -0.6, (0.45, 0.12, 0.28), (0.60, 1.00, 0.90), (1.00, 0.86, 0.80)),
    "Amaro": (1.2, 0.3, (0.12, 0.14, 0.38), (0.50, 0.52, 0.62), (1.00, 1.00, 0.86)),
    "Brannan": (0.0, 2.0, (0.10, 0.04, 0.10), (0.75, 0.90, 1.35), (1.00, 0.96, 0.70)),
    "FairyTale": (1.5, -0.4, (0.28, 0.16, 0.50), (0.55, 0.70, 0.40), (1.00, 0.88, 1.00)),
    "Hudson": (0.8, 1.0, (0.00, 0.10, 0.34), (1.25, 0.80, 0.50), (0.76, 0.95, 1.00)),
    "Nashville": (1.1, 0.8, (0.00, 0.20, 0.46), (0.50, 0.75, 1.10), (1.00, 0.85, 0.55)),
    "Sierra": (0.4, -1.0, (0.30, 0.26, 0.16), (0.70, 0.78, 1.00), (0.96, 0.90, 0.72)),
    "Vertigo": (2.2, 2.0, (0.00, 0.10, 0.16), (1.30, 0.90, 1.20), (1.00, 1.00, 0.66)),
}


def grade(colour, saturation, contrast, black, gamma, white):
    luma = 0.299 * colour[0] + 0.587 * colour[1] + 0.114 * colour[2]
    graded = []
    for value, low, power, high in zip(mix([luma] * 3, colour, saturation), black, gamma, white):
        value = clamp(value)
        value = clamp(value + contrast * (value * value * (3 - 2 * value) - value))
        graded.append(low + (high - low) * value**power)
    return graded


def make_grades():
    """8 x 8 tiles of 64 x 64: blue picks the tile, red runs along x and green along y."""
    for name, recipe in GRADES.items():
        pixels = bytearray()
        for y in range(512):
            for x in range(512):
                colour = (x % 64 / 63, y % 64 / 63, (y // 64 * 8 + x // 64) / 63)
                pixels.extend(to_bytes(grade(colour, *recipe)) + [255])
        save(f"lut/Filter/lut/{name}.png", 512, 512, "rgba", pixels)


# Mask shapes: polygons, white on black.
MASK_WIDTH, MASK_HEIGHT = 1920, 1080


def box(left, top, right, bottom):
    return [(left, top), (right, top), (right, bottom), (left, bottom)]


def centred(points, width, height):
    xs, ys = zip(*points)
    return [((MASK_WIDTH - width) / 2 + (x - min(xs)) / (max(xs) - min(xs)) * width,
             (MASK_HEIGHT - height) / 2 + (y - min(ys)) / (max(ys) - min(ys)) * height) for x, y in points]


def around(count):
    return [2 * math.pi * i / count for i in range(count)]


def heart(t):
    return 16 * math.sin(t)**3, 5 * math.cos(2 * t) + 2 * math.cos(3 * t) + math.cos(4 * t) - 13 * math.cos(t)


MASKS = {
    "line": box(0, 0, MASK_WIDTH, MASK_HEIGHT / 2),
    "rectangle": box(0, 110, MASK_WIDTH, 972),
    "round": centred([(math.cos(t), math.sin(t)) for t in around(720)], 860, 860),
    "square": centred(box(0, 0, 1, 1), 860, 860),
    "heart": centred([heart(t) for t in around(720)], 1118, 960),
    "star": centred([(r * math.sin(t), -r * math.cos(t)) for t, r in zip(around(10), [1, 0.45] * 5)], 930, 885),
}


def make_masks():
    for name, polygon in MASKS.items():
        pixels = bytearray(MASK_WIDTH * MASK_HEIGHT)
        sides = list(zip(polygon, polygon[1:] + polygon[:1]))
        for row in range(MASK_HEIGHT):
            y = row + 0.5
            crossings = sorted(round(x0 + (y - y0) / (y1 - y0) * (x1 - x0))
                               for (x0, y0), (x1, y1) in sides if (y0 <= y) != (y1 <= y))
            for start, end in zip(crossings[::2], crossings[1::2]):
                pixels[row * MASK_WIDTH + start:row * MASK_WIDTH + end] = b"\xff" * (end - start)
        save(f"mask/Shader/Mask/{name}.png", MASK_WIDTH, MASK_HEIGHT, "gray", pixels)


def in_rotate_icon(x, y):
    """A dot, and around it an arc that is open at the upper right and ends in an arrow head at the top."""
    radius = math.hypot(x, y)
    arc = abs(radius - 4.6) < 0.75 and not (x > 0 and y < -1.5)
    head = -0.2 <= x <= 3.2 and abs(y + 4.6) <= (3.2 - x) * 0.68
    return radius < 1.4 or arc or head


def make_rotate_icon():
    size, samples = 14, 8
    offsets = [(i + 0.5) / samples - size / 2 for i in range(samples)]
    pixels = bytearray()
    for y in range(size):
        for x in range(size):
            covered = sum(in_rotate_icon(x + dx, y + dy) for dx in offsets for dy in offsets)
            pixels.extend([40, 40, 44, round(255 * covered / samples**2)])
    save("manip/Shader/Manip/Rotate.png", size, size, "rgba", pixels)


if __name__ == "__main__":
    make_grades()
    make_masks()
    make_rotate_icon()
