"""The decorations of the text templates, and their thumbnails, which are drawn from the template files."""

import json
import math

from assets import box
from letters import over
from paint import CONTENT, WHITE, average, lettering, load, mix, rgb, save_png, smooth, star

FOLDER = "TextTemplatePlugin"
THUMBNAIL = (240, 136)
# Thumbnails are drawn at twice their size and then averaged.
CANVAS = (480, 272)
BACKDROP = (rgb("39415c"), rgb("1b1d2b"))
PIXELS_PER_POINT = 2.37
LINE_HEIGHT = 1.448
NARROW = {" ": 0.25, "I": 0.3, "·": 0.6}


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


def read(path):
    return json.loads((CONTENT / path).read_text(encoding="utf-8"))


def anchored(anchor, size):
    """An anchor's place, from the centre of a box of that size."""
    return (size[0] / 2 * (("right" in anchor) - ("left" in anchor)),
            size[1] / 2 * (("bottom" in anchor) - ("top" in anchor)))


class Text:
    """A text of a template, measured roughly as the engine measures it."""

    def __init__(self, style):
        self.style = style
        self.em = self.number("fontSize") * PIXELS_PER_POINT
        self.places, self.block = self.lay_out()
        blur = self.number("shadow_blur")
        pad = self.number("out_line_width_2")
        pad += self.number("enable_shadow") * (self.number("shadow_dis") + math.sqrt(blur) * 8.55 + blur + 2)
        pad += self.number("fontSize") * 0.69 * (self.number("bloom_range") / 100) ** 2
        self.plate = [side * (1 + self.number(key) / 100)
                      for side, key in zip(self.block, ("background_width", "background_height"))]
        self.size = [max(side + 2 * pad, plate) for side, plate in zip(self.block, self.plate)]
        self.centre = (0, 0)

    def number(self, key):
        return float(self.style.get(key, 0))

    def colour(self, prefix, suffix=""):
        return tuple(int(self.style.get(f"{prefix}_{channel}{suffix}", 255)) / 255 for channel in "rgb")

    def lay_out(self):
        """Each character with its centre, from the centre of the block; and the size of the block."""
        lines = self.style["text"].split("\n")
        vertical = self.style.get("text_v_align", "3") != "3"
        pitch = self.em + self.number("line_distance") if vertical else self.em * LINE_HEIGHT
        places, longest = [], 0
        for row, line in enumerate(lines):
            steps = [self.advance(character, vertical) for character in line]
            longest = max(longest, sum(steps))
            across = (row - (len(lines) - 1) / 2) * pitch
            for i, character in enumerate(line):
                along = sum(steps[:i]) + (steps[i] - sum(steps)) / 2
                places.append((character, -across, along) if vertical else (character, along, across))
        return places, (pitch * len(lines), longest) if vertical else (longest, pitch * len(lines))

    def advance(self, character, vertical):
        if vertical:
            return self.em * 1.2 + 16 + self.number("char_distance")
        return self.em * (NARROW.get(character, 0.64 if character.isascii() else 1)) + self.number("char_distance")

    def layers(self, zoom):
        """From back to front; each takes a point of the template and gives a colour and an opacity."""
        if self.number("enable_background"):
            half = [side / 2 for side in self.plate]
            radius = min(half) * self.number("background_radius") / 100
            plate = self.colour("background_color")
            yield lambda x, y: (plate, smooth(1, -1, zoom * box(x - self.centre[0], y - self.centre[1], *half, radius)))
        if self.number("enable_bloom"):
            yield self.inked(zoom, lambda y: self.colour("bloom_color"), outline=2, blur=self.em * zoom / 9)
        if self.number("enable_outline"):
            width = math.ceil(self.number("out_line_width_2") * zoom)
            yield self.inked(zoom, lambda y: self.colour("out_line_color", "_2"), outline=width)
        stops = [[int(channel) / 255 for channel in stop.split(",")[1:4]]
                 for stop in self.style.get("gradient_stops", "").split(";") if stop] or [self.colour("color")]
        yield self.inked(zoom, lambda y: mix(stops[-1], stops[0], smooth(-0.4, 0.4, y / self.em)))

    def inked(self, zoom, colour_at, **options):
        side = math.ceil(self.em * zoom) * 2
        family = self.style["font"] if "Serif" in self.style["font"] else "Noto Sans CJK SC"
        cells = [(lettering(character, (side, side), round(self.em * zoom), bool(self.number("isBold")), family=family,
                            **options), x, y) for character, x, y in self.places if character != " "]
        slant = 0.2 * self.number("isItalic")
        reach = side / zoom

        def layer(x, y):
            y -= self.centre[1]
            x += y * slant - self.centre[0]
            near = (cell((x - cx) / reach + 0.5, (y - cy) / reach + 0.5)[0] for cell, cx, cy in cells
                    if abs(x - cx) < reach / 2)
            return colour_at(y), max(near, default=0)

        return layer


class Decoration:
    """An image of a template, at rest."""

    def __init__(self, folder, entry, text):
        self.path = f"{FOLDER}/{folder}/{entry['file']}"
        self.size = [side * entry["scale"] for side in DECORATIONS[f"{folder}/{entry['file']}"][0]]
        self.centre = [centre + anchor + entry["offset"][axis]
                       for centre, anchor, axis in zip(text.centre, anchored(entry["anchor"], text.size), "xy")]

    def layers(self, zoom):
        pixels = load(self.path, tuple(round(side * zoom) for side in self.size))

        def layer(x, y):
            *colour, alpha = pixels((x - self.centre[0]) / self.size[0] + 0.5, (y - self.centre[1]) / self.size[1] + 0.5)
            return colour, alpha

        yield layer


def parts_of(folder):
    """The texts and decorations, placed, from back to front."""
    texts = {}
    for entry in read(f"{FOLDER}/{folder}/template.json")["texts"]:
        text = texts[entry["id"]] = Text(read(f"{FOLDER}/{folder}/{entry['text_file']}"))
        if placement := entry.get("placement"):
            target = texts[placement["relative_to"]]
            there = anchored(placement["target_anchor"], target.size)
            here = anchored(placement["self_anchor"], text.size)
            text.centre = [target.centre[i] + there[i] - here[i] + placement["offset"][axis] for i, axis in enumerate("xy")]
        yield text
        yield from (Decoration(folder, image, text) for image in entry.get("images", []))


def thumbnail(folder):
    parts = list(parts_of(folder))
    low = [min(part.centre[i] - part.size[i] / 2 for part in parts) for i in (0, 1)]
    high = [max(part.centre[i] + part.size[i] / 2 for part in parts) for i in (0, 1)]
    zoom = 0.88 * min(CANVAS[i] / (high[i] - low[i]) for i in (0, 1))
    layers = [layer for part in parts for layer in part.layers(zoom)]

    def sample(u, v):
        x, y = ((low[i] + high[i]) / 2 + (share - 0.5) * CANVAS[i] / zoom for i, share in enumerate((u, v)))
        result = (*mix(*BACKDROP, (u + v) / 2), 1.0)
        for layer in layers:
            result = over(result, *layer(x, y))
        return result[:3]

    corners = [(i / CANVAS[0], j / CANVAS[1]) for i in (-0.5, 0.5) for j in (-0.5, 0.5)]
    return lambda u, v: average([sample(u + du, v + dv) for du, dv in corners])


def make():
    for path, (size, picture) in DECORATIONS.items():
        save_png(f"{FOLDER}/{path}", size, picture)
    for folder in sorted(path.name for path in (CONTENT / FOLDER).iterdir()):
        save_png(f"{FOLDER}/{folder}/thumb.png", THUMBNAIL, thumbnail(folder))
