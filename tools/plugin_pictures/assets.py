"""The pictures and videos that plug-ins draw with."""

import math
from functools import partial

from paint import WHITE, chance, clamp, encode, mix, noise, rgb, save_png, smooth, star

ATMOSPHERE = "effect_tex_plugin/atmosphere"
SNOW_FRAMES = 40
MASK_FRAMES = 24


def snow(t, u, v):
    """A tile that repeats in both directions and in time. Each column holds one flake."""
    light = 0.0
    for column in range(int(u * 14) - 1, int(u * 14) + 2):
        seed = column % 14
        x = (column + 0.5 + 0.6 * math.sin(math.tau * (t + chance(seed, 1)))) / 14
        fallen = (v - t - chance(seed, 2) + 0.5) % 1 - 0.5
        light += 1 - smooth(0.3, 1, math.hypot(u - x, fallen) / (0.007 + 0.011 * chance(seed, 3)))
    return (light,)


def star_atlas(u, v):
    life = math.sin(math.pi * (int(v * 4) * 4 + int(u * 4) + 0.5) / 16)
    return (star((u * 4 % 1 - 0.5) * 2.1 / life, (v * 4 % 1 - 0.5) * 2.1 / life) * life,)


def dust(u, v):
    column, row = int(u * 16), int(v * 9)
    reach = math.hypot(u * 16 % 1 - 0.5, v * 9 % 1 - 0.5) / (0.02 + 0.06 * chance(column, row, 1))
    speck = (1 - smooth(0.4, 1, reach)) * (chance(column, row) > 0.85)
    scratch = 0.3 * (chance(int(u * 640)) > 0.993) * math.sin(math.pi * v)
    return (speck + scratch,)


def gate(u, v):
    return (0.0, smooth(0.84, 1.16, (abs(2 * u - 1)**5 + abs(2 * v - 1)**5)**0.2))


def ink_arrival(u, v):
    """When, in 0..1, the ink of three blots reaches a point."""
    nearest = min(math.hypot((u - x) * 16 / 9, v - y) + delay
                  for x, y, delay in ((0.3, 0.42, 0.0), (0.74, 0.66, 0.1), (0.66, 0.14, 0.24)))
    ragged = sum(noise(u * 16 / 9 * scale, v * scale) / scale for scale in (5, 11, 23, 47))
    return clamp((nearest + ragged - 0.1) * 0.95)


def ink(t, u, v):
    return (smooth(0, 0.06, t * 1.06 - ink_arrival(u, v)),)


def diamonds(t, u, v):
    return (1.0, smooth(0, 0.03, t * 1.83 - 0.8 * u - abs(u * 16 % 1 - 0.5) - abs(v * 9 % 1 - 0.5)))


def lightning(u, v):
    def zigzag(x, seed):
        return 0.5 + 0.5 * (chance(int(x), seed) * (1 - x % 1) + chance(int(x) + 1, seed) * (x % 1) - 0.5)

    main, branch = abs(v - zigzag(u * 17, 1)), abs(v - zigzag(u * 26, 2))
    light = math.exp(-main * 40) * 1.5 + math.exp(-main * 9) * 0.35 + math.exp(-branch * 60) * 0.7
    ends = smooth(0, 0.1, min(u, 1 - u)) * smooth(0, 0.2, min(v, 1 - v))
    return (*mix(rgb("6fb4ff"), WHITE, smooth(0.4, 1, light)), clamp(light) * ends)


def spotlight(u, v):
    """A warm pool of light in a picture twice as wide as high."""
    light = (1 - smooth(0, 1, math.hypot(2 * u - 1, 2 * v - 1))) ** 1.6
    return (*mix(rgb("ffb347"), rgb("fff3d6"), light), light * 0.9)


def twinkles(t, u, v):
    """A row of nine stars in a picture three times as wide as high."""
    column = int(u * 9)
    size = max(math.sin(math.tau * (t + chance(column, 4))), 0.001)
    return star((u * 9 % 1 - 0.5) * 2 / size, (v - 0.2 - 0.6 * chance(column, 5)) * 6 / size)


def sparkle_video(t, u, v):
    """Opacity in the left half, colour in the right."""
    return (twinkles(t, 2 * u, v),) * 3 if u < 0.5 else rgb("fff0b8")


def gradient(*codes):
    stops = [rgb(code) for code in codes]

    def picture(_u, v):
        position = v * (len(stops) - 1)
        return mix(stops[int(position)], stops[int(position) + 1], position % 1)

    return picture


def plate(distance, fill, rim):
    """A filled shape with a rim, from the signed distance to its edge in a picture 2.5 wide and 1 high."""

    def picture(u, v):
        d = distance((u - 0.5) * 2.5, v - 0.5)
        return (*mix(rgb(fill), rgb(rim), smooth(-0.03, -0.022, d)), 1 - smooth(-0.008, 0, d))

    return picture


def box(x, y, half_width, half_height, radius):
    dx, dy = abs(x) - half_width + radius, abs(y) - half_height + radius
    return math.hypot(max(dx, 0), max(dy, 0)) + min(max(dx, dy), 0) - radius


def speech(x, y):
    tail = max(-0.85 - x, (x + 0.85 + 1.5 * (y - 0.5)) * 0.55, -y)
    return min(box(x, y, 1.23, 0.35, 0.2), tail)


def cloud(x, y):
    puffs = [(0.98 * math.cos(math.tau * i / 12), 0.22 * math.sin(math.tau * i / 12)) for i in range(12)]
    return min(box(x, y, 0.9, 0.25, 0.2), *(math.dist((x, y), puff) - 0.26 for puff in puffs))


def torn_paper(x, y):
    return box(x, y, 1.2 - 0.07 * abs(y * 7 % 1 - 0.5) * 2, 0.46, 0.0)


def make():
    save_png("effect_plugin/common/empty_border.png", (4, 4), lambda u, v: (0.0, 0.0))
    for frame in range(SNOW_FRAMES):
        save_png(f"{ATMOSPHERE}/snowfall/frames/snow_{frame:02}.png", (256, 256), partial(snow, frame / SNOW_FRAMES))
    save_png(f"{ATMOSPHERE}/starlight/stars.png", (384, 384), star_atlas)
    save_png(f"{ATMOSPHERE}/old_film/dust.png", (640, 360), dust)
    save_png(f"{ATMOSPHERE}/old_film/gate.png", (256, 144), gate)

    for name, mask in (("ink", ink), ("diamonds", diamonds)):
        for frame in range(MASK_FRAMES):
            save_png(f"transition_plugin/shape/{name}/frames/{frame + 1}.png", (384, 216),
                     partial(mask, frame / (MASK_FRAMES - 1)))

    save_png("text_anim_plugin/in/lightning.png", (512, 128), lightning)
    save_png("text_anim_plugin/in/spotlight.png", (512, 256), spotlight)
    encode("text_anim_plugin/loop/sparkle.mp4", (768, 128), [partial(sparkle_video, i / 36) for i in range(36)],
           "-c:v", "libx264", "-crf", "24", "-pix_fmt", "yuv420p", rate=18)

    textures = "decorated_letter_plugins/textures"
    save_png(f"{textures}/gold.png", (4, 64), gradient("c98a1c", "fff2b0", "e3a52a", "fff2b0", "c98a1c"))
    save_png(f"{textures}/ice.png", (4, 64), gradient("6cc3f5", "c9efff", "ffffff", "c9efff", "6cc3f5"))
    save_png(f"{textures}/speech.png", (500, 200), plate(speech, "ffffff", "22262e"))
    save_png(f"{textures}/cloud.png", (500, 200), plate(cloud, "f4f7ff", "a9b8f5"))
    save_png(f"{textures}/kraft.png", (500, 200), plate(torn_paper, "e0bf8f", "c79f68"))
    save_png(f"{textures}/glints.png", (384, 128), lambda u, v: (*rgb("fff0b8"), twinkles(0.1, u, v)))
