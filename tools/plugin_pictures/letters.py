"""Thumbnails of the decorated-letter styles, drawn from the style files."""

import json
import math

from assets import box
from paint import BLACK, CONTENT, lettering, load, mix, rgb, save_png, smooth

FOLDER = "decorated_letter_plugins"
SIZE = (160, 160)


def over(below, colour, opacity):
    alpha = opacity + below[3] * (1 - opacity)
    return (*mix(below[:3], colour, opacity / alpha), alpha) if alpha > 0.004 else (*BLACK, 0.0)


def inked(coverage, code, opacity=1.0, shift=(0.0, 0.0)):
    return lambda u, v: (rgb(code), min(coverage(u - shift[0], v - shift[1])[0] * opacity, 1.0))


def plate_layer(plate):
    """Every plate fills the same band of the thumbnail."""
    half_width, half_height = 0.46, 0.27
    if "texture" not in plate:
        shape = (half_width, half_height, half_height * plate["radius"] / 100)
        return lambda u, v: (rgb(plate["color"]), smooth(0, -0.01, box(u - 0.5, v - 0.5, *shape)))
    texture = load(f"{FOLDER}/{plate['texture']}", (147, 86))

    def layer(u, v):
        *colour, alpha = texture((u - 0.5) / half_width / 2 + 0.5, (v - 0.5) / half_height / 2 + 0.5)
        return colour, alpha

    return layer


def layers_of(style):
    """From back to front; each gives a colour and an opacity."""
    bubble = "background" in style

    def text(**options):
        word, font_size = ("气泡", 38) if bubble else ("花字", 58)
        glyphs = lettering(word, SIZE, font_size, style.get("bold", False), **options)
        slant = 0.2 if style.get("italic") else 0.0
        return lambda u, v: glyphs(u + (v - 0.5) * slant, v)

    if bubble:
        yield plate_layer(style["background"])
    if shadow := style.get("shadow"):
        angle, distance = math.radians(shadow["rotation"]), shadow["dis"] / SIZE[0]
        yield inked(text(outline=2, blur=shadow["blur"] / 2), shadow["color"], shadow["alpha"] / 100,
                    (distance * math.cos(angle), -distance * math.sin(angle)))
    if bloom := style.get("bloom"):
        yield inked(text(outline=2, blur=7), bloom["color"], 1.2)
    for outline in style.get("outline", []):
        yield inked(text(outline=outline["width"]), outline["color"])
    glyphs = text()
    if "font_texture" in style:
        texture = load(f"{FOLDER}/{style['font_texture']}", (4, 64))
        yield lambda u, v: (texture(u, (v - 0.3) / 0.4)[:3], glyphs(u, v)[0])
    else:
        yield inked(glyphs, style["color"])
    if "frontground" in style:
        yield plate_layer(style["frontground"])


def make():
    for path in sorted((CONTENT / FOLDER).glob("*.json")):
        style = json.loads(path.read_text(encoding="utf-8"))
        layers = list(layers_of(style))

        def picture(u, v):
            result = (*BLACK, 0.0)
            for layer in layers:
                result = over(result, *layer(u, v))
            return result

        save_png(f"{FOLDER}/{style['name']}.png", SIZE, picture)
