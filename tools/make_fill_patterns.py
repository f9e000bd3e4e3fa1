#!/usr/bin/env python3
"""Draws the built-in background-fill patterns into resources/engine/background_fill/.

Each pattern blends two colours by a shape that repeats every CELL pixels. The pictures are square, as the compositor
expects.
"""

import math
import pathlib
import struct
import zlib

WIDTH, HEIGHT, CELL = 1280, 1280, 80
SAMPLES = 4
LEVELS = SAMPLES * SAMPLES
OUTPUT = pathlib.Path(__file__).resolve().parent.parent / "resources/engine/background_fill"


def distance_to_integer(value):
    return abs(value - round(value))


# Background, foreground, and whether the point (u, v) of the unit cell is foreground.
PATTERNS = [
    ("f4efe6", "d9c9ad", lambda u, v: math.hypot(u - 0.5, v - 0.5) < 0.13),
    ("1e2a44", "2b3c61", lambda u, v: (u + v) % 1 < 0.5),
    ("fafafa", "c9d6e4", lambda u, v: min(distance_to_integer(2 * u), distance_to_integer(2 * v)) < 0.04),
    ("f9dfe4", "f2c2cc", lambda u, v: (u < 0.5) != (v < 0.5)),
    ("d8efe8", "9fd3c7", lambda u, v: distance_to_integer(2 * v + 0.25 * math.sin(2 * math.pi * u)) < 0.12),
    ("fbe7b2", "f3c969", lambda u, v: (v + abs(u - 0.5)) % 1 < 0.5),
    ("232326", "34343a", lambda u, v: abs(u - 0.5) + abs(v - 0.5) < 0.5),
    ("e4def5", "bfb2e6", lambda u, v: abs(math.hypot(u - 0.5, v - 0.5) - 0.32) < 0.04),
]


def coverage(inside, x, y):
    offsets = [(i + 0.5) / SAMPLES for i in range(SAMPLES)]
    return sum(inside((x + dx) / CELL, (y + dy) / CELL) for dx in offsets for dy in offsets)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def draw(background, foreground, inside):
    channels = list(zip(bytes.fromhex(background), bytes.fromhex(foreground)))
    palette = bytes(round(a + (b - a) * level / LEVELS) for level in range(LEVELS + 1) for a, b in channels)
    cell = [bytes(coverage(inside, x, y) for x in range(CELL)) for y in range(CELL)]
    rows = b"".join(b"\0" + cell[y % CELL] * (WIDTH // CELL) for y in range(HEIGHT))
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 3, 0, 0, 0)
    chunks = [(b"IHDR", header), (b"PLTE", palette), (b"IDAT", zlib.compress(rows, 9)), (b"IEND", b"")]
    return b"\x89PNG\r\n\x1a\n" + b"".join(chunk(*each) for each in chunks)


if __name__ == "__main__":
    for number, pattern in enumerate(PATTERNS, start=1):
        (OUTPUT / f"pattern_{number:02}.png").write_bytes(draw(*pattern))
