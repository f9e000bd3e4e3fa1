"""Painting by formula. A picture is a function of (u, v), both 0..1 from the top left, that gives channels of 0..1."""

import math
import subprocess
from functools import cache
from pathlib import Path

CONTENT = Path(__file__).resolve().parents[2] / "content"
PIXEL_FORMATS = {1: "gray", 2: "ya8", 3: "rgb24", 4: "rgba"}
SAMPLE_PIXELS = 448
WHITE = (1.0, 1.0, 1.0)
BLACK = (0.0, 0.0, 0.0)


def clamp(value):
    return min(max(value, 0.0), 1.0)


def smooth(low, high, value):
    t = clamp((value - low) / (high - low))
    return t * t * (3 - 2 * t)


def mix(a, b, share):
    return tuple(x + (y - x) * share for x, y in zip(a, b))


def average(colours):
    return tuple(sum(channel) / len(channel) for channel in zip(*colours))


def add(colour, light, amount):
    return tuple(c + x * amount for c, x in zip(colour, light))


def luma(colour):
    return 0.299 * colour[0] + 0.587 * colour[1] + 0.114 * colour[2]


def rgb(code):
    return tuple(byte / 255 for byte in bytes.fromhex(code.lstrip("#")))


def chance(*seed):
    """A number in 0..1 that looks random and depends on the seed alone."""
    return math.sin(sum(value * 12.9898 * 6.0223**i for i, value in enumerate(seed)) + 1) * 43758.5453 % 1


def noise(x, y):
    """Smooth noise in 0..1 with features one unit apart."""
    column, row = math.floor(x), math.floor(y)
    above, below = ((chance(column, r), chance(column + 1, r)) for r in (row, row + 1))
    left, right = mix(above, below, smooth(0, 1, y - row))
    return left + (right - left) * smooth(0, 1, x - column)


def star(x, y):
    """The light of a four-pointed star of radius 1 at the origin."""
    rays = math.exp(-abs(x * y) * 90) * (1 - smooth(0, 1, math.hypot(x, y)))
    return clamp(rays + math.exp(-(x * x + y * y) * 30))


def ffmpeg(*arguments, data=None):
    command = ["ffmpeg", "-v", "error", "-y", *map(str, arguments)]
    return subprocess.run(command, input=data, stdout=subprocess.PIPE, check=True).stdout


def encode(path, size, pictures, *options, rate=1):
    width, height = size
    points = [((x + 0.5) / width, (y + 0.5) / height) for y in range(height) for x in range(width)]
    data = bytes(round(clamp(channel) * 255) for picture in pictures for point in points for channel in picture(*point))
    (CONTENT / path).parent.mkdir(parents=True, exist_ok=True)
    ffmpeg("-f", "rawvideo", "-pix_fmt", PIXEL_FORMATS[len(pictures[0](0.5, 0.5))], "-s", f"{width}x{height}",
           "-r", rate, "-i", "-", *options, "-flags", "+bitexact", "-fflags", "+bitexact", CONTENT / path, data=data)


def save_png(path, size, picture):
    encode(path, size, [picture], "-pred", "mixed", "-compression_level", "9")


class Bitmap:
    """A picture made of pixels. Outside 0..1 all its channels are 0."""

    def __init__(self, size, channels, data):
        self.width, self.height = size
        self.pixels = [tuple(byte / 255 for byte in data[i:i + channels]) for i in range(0, len(data), channels)]

    def __call__(self, u, v):
        if not (0 <= u < 1 and 0 <= v < 1):
            return (0.0,) * len(self.pixels[0])
        return self.pixels[int(v * self.height) * self.width + int(u * self.width)]


def load(path, size):
    """The first frame of a file in content/, scaled, as RGBA."""
    data = ffmpeg("-i", CONTENT / path, "-frames:v", 1, "-s", "%dx%d" % size, "-f", "rawvideo", "-pix_fmt", "rgba", "-")
    return Bitmap(size, 4, data)


def lettering(text, size, font_size, bold=True, outline=0, blur=0, family="Noto Sans CJK SC"):
    """How much centred text covers each point: one channel."""
    font = family + "\\:style=" + ("Bold" if bold else "Regular")
    filters = (f"drawtext=fontfile='{font}':text={text}:fontsize={font_size}:fontcolor=white:x=(w-tw)/2:y=(h-th)/2"
               f":borderw={outline}:bordercolor=white,format=gray,gblur=sigma={blur}:steps=3")
    source = "color=black:%dx%d,format=rgb24" % size
    return Bitmap(size, 1, ffmpeg("-f", "lavfi", "-i", source, "-vf", filters, "-frames:v", 1, "-f", "rawvideo", "-"))


def landscape(sky, horizon, sun, sun_at, hills, phase):
    """Sky, a sun and three ranges of hills: the sample that previews work on."""
    sky, horizon, sun, *hills = map(rgb, (sky, horizon, sun, *hills))

    @cache
    def pixel(x, y):
        u, v = x / SAMPLE_PIXELS, y / SAMPLE_PIXELS
        colour = mix(mix(sky, horizon, smooth(0, 0.65, v)), sun, 1 - smooth(0.1, 0.11, math.dist((u, v), sun_at)))
        for i, hill in enumerate(hills):
            peaks = abs((u * (2.2 - 0.6 * i) + phase + 0.37 * i) % 1 - 0.5)
            colour = mix(colour, hill, smooth(0, 0.01, v - (0.46 + 0.17 * i + (0.4 - 0.12 * i) * peaks)))
        return colour

    return lambda u, v: pixel(round(u * SAMPLE_PIXELS), round(v * SAMPLE_PIXELS))


DAY = landscape("4a9be8", "cfeaf7", "fff3b8", (0.7, 0.26), ("7f9fc9", "3f9a72", "1f6650"), 0.0)
DUSK = landscape("43307a", "ff9a5c", "ffe3a1", (0.32, 0.4), ("a8507c", "62336b", "2d1d47"), 0.45)
