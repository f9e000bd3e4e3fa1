"""The animated previews on the plug-ins' cards.

Those of the text animations are drawn by the engine (see templates.FRAMES). Each of the others is a sketch of what the
plug-in's shader does, as a function of (t, u, v) with t running from 0 to 1.
"""

import math
import subprocess
from functools import cache, partial

import assets
from paint import (BLACK, CONTENT, DAY, DUSK, WHITE, add, average, chance, clamp, encode, load, luma, mix, rgb, smooth,
                   star)
from templates import FRAMES as FRAMES_TOOL

SIZE = (112, 112)
FRAMES = 12
HELD_FRAMES = 4
POSTER_FRAME = 4  # The cycle starts here, because a card at rest shows the first frame.
BACKDROP = rgb("26282e")


def save_gif(path, sketch, loops=False):
    save_frames(path, [partial(sketch, i / FRAMES) for i in range(FRAMES)] + [cache(partial(sketch, 1.0))], loops)


def save_frames(path, frames, loops):
    """From the pictures at t = 0, 1 / FRAMES, ..., 1. An animation that does not loop by itself rests on its last."""
    frames = frames[:FRAMES] + frames[FRAMES:] * (0 if loops else HELD_FRAMES)
    palette = "split[a][b];[a]palettegen=max_colors=96[p];[b][p]paletteuse=dither=none:diff_mode=rectangle"
    encode(f"{path}.gif", SIZE, frames[POSTER_FRAME:] + frames[:POSTER_FRAME], "-vf", palette, rate=10)


def save_drawn_text_animations():
    """The engine draws the frames of every text animation at four times the card's size."""
    if not FRAMES_TOOL.exists():
        raise SystemExit(f"Build {FRAMES_TOOL.name} first: the text animations' previews are drawn by the engine")
    output = CONTENT.parent / "build/content_frames"
    subprocess.run([FRAMES_TOOL, CONTENT, output, "--previews"], check=True)
    for folder in sorted((output / "previews").glob("*/*")):
        frames = [load(folder / f"{i}.png", SIZE) for i in range(FRAMES + 1)]
        save_frames(f"text_anim_plugin/{folder.parent.name}/{folder.name}", frames, folder.parent.name == "loop")


def unmap(u, v, scale=1.0, turn=0.0, right=0.0, down=0.0, pivot=(0.5, 0.5)):
    """Where to read a picture that is scaled and turned about the pivot, then moved."""
    x, y = (u - pivot[0] - right) / max(scale, 0.001), (v - pivot[1] - down) / max(scale, 0.001)
    return pivot[0] + x * math.cos(turn) + y * math.sin(turn), pivot[1] - x * math.sin(turn) + y * math.cos(turn)


def blocky(u, v, block):
    return [(math.floor((x - 0.5) / block) + 0.5) * block + 0.5 if block > 0.01 else x for x in (u, v)]


def blurred(picture, u, v, radius):
    spiral = ((radius * math.sqrt(i / 15), i * 2.4) for i in range(16))
    return average([picture(u + reach * math.cos(angle), v + reach * math.sin(angle)) for reach, angle in spiral])


def smeared(picture, u, v, **most):
    """The average of placements from none to `most`."""
    placements = ({key: value * i / 7 + (key == "scale") for key, value in most.items()} for i in range(8))
    return average([picture(*unmap(u, v, **placement)) for placement in placements])


def from_centre(u, v):
    return math.hypot(u - 0.5, v - 0.5)


def there_and_back(t):
    return math.sin(math.pi * t)


def card(u, v, opacity=1.0, **placement):
    u, v = unmap(u, v, **placement)
    return mix(BACKDROP, DAY(u, v), clamp(opacity) * (0 <= u <= 1 and 0 <= v <= 1))


CLIP_ANIMATIONS = {
    "in/fade_in": lambda t, u, v: card(u, v, t),
    "in/zoom_in": lambda t, u, v: card(u, v, t * 2, scale=1 - 0.6 * (1 - t)**2),
    "in/slide_in_left": lambda t, u, v: card(u, v, right=(1 - t)**3),
    "in/slide_in_up": lambda t, u, v: card(u, v, down=(1 - t)**3),
    "in/spin_in": lambda t, u, v: card(u, v, t * 3, scale=1 - 0.9 * (1 - t)**3, turn=-3 * (1 - t)**3),
    "in/wipe_in": lambda t, u, v: card(u, v, smooth(0, 0.2, t * 1.2 - u)),
    "in/mosaic_in": lambda t, u, v: card(*map(clamp, blocky(u, v, 0.2 * (1 - t))), t * 3),
    "out/fade_out": lambda t, u, v: card(u, v, 1 - t),
    "out/zoom_out": lambda t, u, v: card(u, v, 2 - t * 2, scale=1 - 0.6 * t**2),
    "out/slide_out_left": lambda t, u, v: card(u, v, right=-t**3),
    "out/slide_out_down": lambda t, u, v: card(u, v, down=t**3),
    "out/spin_out": lambda t, u, v: card(u, v, 3 - t * 3, scale=1 - 0.9 * t**3, turn=3 * t**3),
    "out/iris_out": lambda t, u, v: card(u, v, smooth(0, 0.02, 0.73 * (1 - t) - from_centre(u, v))),
}


def leaking(t, u, v):
    spot = (0.1 + 0.3 * there_and_back(t), 0.2)
    return add(DUSK(u, v), rgb("ff9933"), 0.8 * math.exp(-5 * math.dist((u, v), spot)**2))


def glitching(t, u, v):
    band = int(v * 14)
    u += (chance(t, band) - 0.5) * 0.3 * (chance(band, t) > 0.75)
    split = 0.01 + 0.025 * chance(t)
    return DAY(u + split, v)[0], DAY(u, v)[1], DAY(u - split, v)[2]


def neon(t, u, v):
    edge = smooth(0.08, 0.25, math.dist(DAY(u - 0.01, v - 0.01), DAY(u + 0.01, v + 0.01)))
    return mix(DAY(u, v), add(mix(DAY(u, v), BLACK, 0.75), rgb("33ffcc"), edge), min(t * 4, 1))


def starlit(t, u, v):
    cell = int(u * 3), int(v * 3)
    size = max(there_and_back((t + chance(*cell)) % 1), 0.001) * 0.35
    x, y = (position * 3 % 1 - 0.35 - 0.3 * chance(*cell, axis) for axis, position in enumerate((u, v)))
    return add(DUSK(u, v), rgb("ffffcc"), star(x / size, y / size))


def aged(t, u, v):
    sepia = [luma(DAY(u, v)) * tint for tint in (1.12, 0.97, 0.74)]
    return mix(add(sepia, WHITE, 0.3 * (abs(u - chance(t)) < 0.005)), BLACK, assets.gate(u, v)[1])


EFFECTS = {
    "blur/soft_blur": lambda t, u, v: blurred(DAY, u, v, 0.06 * there_and_back(t)),
    "blur/oval_focus":
        lambda t, u, v: blurred(DUSK, u, v, 0.08 * there_and_back(t) * smooth(0.25, 0.4, from_centre(u, v))),
    "blur/tilt_shift": lambda t, u, v: blurred(DAY, u, v, 0.08 * there_and_back(t) * smooth(0.1, 0.25, abs(v - 0.55))),
    "blur/motion_blur": lambda t, u, v: smeared(DUSK, u, v, right=0.16 * there_and_back(t)),
    "blur/zoom_blur": lambda t, u, v: smeared(DAY, u, v, scale=0.4 * there_and_back(t)),
    "blur/spin_blur": lambda t, u, v: smeared(DUSK, u, v, turn=0.4 * there_and_back(t)),
    "light/bloom": lambda t, u, v: add(DUSK(u, v), blurred(DUSK, u, v, 0.1), 0.5 * there_and_back(t)),
    "light/light_leak": leaking,
    "light/vignette": lambda t, u, v: mix(DAY(u, v), BLACK, smooth(0.2, 0.75, from_centre(u, v)) * min(t * 4, 1)),
    "stylize/pixelate": lambda t, u, v: DAY(*blocky(u, v, 0.1 * there_and_back(t))),
    "stylize/glitch": glitching,
    "stylize/neon_edge": neon,
}
TEXTURE_EFFECTS = {
    "atmosphere/snowfall": lambda t, u, v: mix(DUSK(u, v), WHITE, clamp(assets.snow(t, u, v)[0] * 2)),
    "atmosphere/starlight": starlit,
    "atmosphere/old_film": aged,
}


def dissolve(share, u, v):
    return mix(DAY(u, v), DUSK(u, v), share)


def peak(t):
    return 1 - abs(2 * t - 1)


def rippling(t, u, v):
    reach = from_centre(u, v) / 0.71
    wave = math.sin(reach * 22 - t * 18) * there_and_back(t)
    return dissolve(smooth(0, 0.5, t * 1.5 - reach), *unmap(u, v, scale=1 + 0.1 * wave))


# A transition's preview is named after the plug-in, not after its manifest.
TRANSITIONS = {
    "basic/flash/Flash": lambda t, u, v: mix(dissolve(t >= 0.5, u, v), WHITE, smooth(0, 1, peak(t))),
    "basic/mosaic/Mosaic": lambda t, u, v: dissolve(smooth(0.3, 0.7, t), *blocky(u, v, 0.14 * peak(t))),
    "basic/defocus/Defocus": lambda t, u, v: blurred(partial(dissolve, smooth(0.25, 0.75, t)), u, v, 0.08 * peak(t)),
    "motion/push/Push": lambda t, u, v: dissolve(u + smooth(0, 1, t) > 1, (u + smooth(0, 1, t)) % 1, v),
    "motion/zoom_through/Zoom Through":
        lambda t, u, v: smeared(partial(dissolve, t >= 0.5), *unmap(u, v, 1 + peak(t)**2), scale=0.3 * peak(t)),
    "motion/ripple/Ripple": rippling,
    "shape/ink/Ink": lambda t, u, v: dissolve(assets.ink(t, 0.22 + 0.56 * u, v)[0], u, v),
    "shape/diamonds/Diamonds": lambda t, u, v: dissolve(assets.diamonds(t, u * 5 / 16, v * 5 / 9)[1], u, v),
}


def make():
    save_drawn_text_animations()
    for root, sketches in (("clip_anim_plugin", CLIP_ANIMATIONS), ("transition_plugin", TRANSITIONS)):
        for path, sketch in sketches.items():
            save_gif(f"{root}/{path}", sketch, loops=path.startswith("loop/"))
    for root, sketches in (("effect_plugin", EFFECTS), ("effect_tex_plugin", TEXTURE_EFFECTS)):
        for folder, sketch in sketches.items():
            save_gif(f"{root}/{folder}/{folder.split('/')[-1]}", sketch, loops=True)
