"""A drawn face in the numbering of the 478-point face mesh, as fractions of a square crop whose middle lies halfway
between the eyes and whose side is 4.2 eye distances: the crop that the beauty retouch hands its landmark model.

    face_mesh.py          prints the 478 points, x then y of each, one point a line

The features that the retouch addresses by number (outline, eyes, irises, brows, nose, lips, folds) are placed as a
face has them, left and right as the picture shows them; every other point of the mesh fills the face around them.
"""

import math

COUNT = 478

OVAL = [10, 338, 297, 332, 284, 251, 389, 356, 454, 323, 361, 288, 397, 365, 379, 378, 400, 377, 152, 148, 176, 149,
        150, 136, 172, 58, 132, 93, 234, 127, 162, 21, 54, 103, 67, 109]


def ellipse_arc(indices, cx, cy, rx, ry, start, end, points):
    """Spreads the indices evenly from angle `start` to `end` (radians, y pointing down)."""
    n = len(indices)
    for k, index in enumerate(indices):
        a = start + (end - start) * (k / (n - 1) if n > 1 else 0)
        points[index] = (cx + rx * math.cos(a), cy + ry * math.sin(a))


def eye(points, cx, outer, lower, inner, upper, iris):
    # The outer corner lies away from the nose: to the left for the eye on the picture's left.
    left_side = cx < 0.5
    a, b, cy = 0.055, 0.022, 0.5
    lid = lower + [inner]
    start, end = (math.pi, 0.0) if left_side else (0.0, math.pi)
    ellipse_arc([outer] + lid, cx, cy, a, b, start, end, points)
    # The upper lid runs back from the inner corner to the outer one, above the middle.
    top_start, top_end = (0.0, math.pi) if left_side else (math.pi, 0.0)
    n = len(upper)
    for k, index in enumerate(upper, start=1):
        t = top_start + (top_end - top_start) * k / (n + 1)
        points[index] = (cx + a * math.cos(t), cy - b * math.sin(t))
    points[iris[0]] = (cx, cy)
    for k, index in enumerate(iris[1:]):
        t = k * math.pi / 2
        points[index] = (cx + 0.018 * math.cos(t), cy - 0.018 * math.sin(t))


def brow(points, outer_x, inner_x, top, bottom):
    for k, index in enumerate(top):
        t = k / (len(top) - 1)
        points[index] = (outer_x + (inner_x - outer_x) * t, 0.425 - 0.014 * math.sin(math.pi * t))
    for k, index in enumerate(bottom):
        t = 1 - k / (len(bottom) - 1)
        points[index] = (outer_x + (inner_x - outer_x) * t, 0.443 - 0.01 * math.sin(math.pi * t))


def lip_arc(points, indices, left, right, y, bulge):
    for k, index in enumerate(indices):
        t = (k + 1) / (len(indices) + 1)
        points[index] = (left + (right - left) * t, y + bulge * math.sin(math.pi * t))


def mirrored(points, pairs):
    for left, right in pairs:
        x, y = points[left]
        points[right] = (1 - x, y)


def layout():
    points = {}
    ellipse_arc(OVAL + [10], 0.5, 0.58, 0.30, 0.36, -math.pi / 2, 1.5 * math.pi, points)

    eye(points, 0.38, 33, [7, 163, 144, 145, 153, 154, 155], 133, [173, 157, 158, 159, 160, 161, 246],
        [468, 469, 470, 471, 472])
    eye(points, 0.62, 263, [249, 390, 373, 374, 380, 381, 382], 362, [398, 384, 385, 386, 387, 388, 466],
        [473, 474, 475, 476, 477])
    brow(points, 0.31, 0.45, [70, 63, 105, 66, 107], [55, 65, 52, 53, 46])
    brow(points, 0.69, 0.55, [300, 293, 334, 296, 336], [285, 295, 282, 283, 276])

    # The nose, from its root between the eyes down its ridge to below the tip.
    for index, y in [(168, 0.50), (6, 0.54), (197, 0.58), (195, 0.61), (5, 0.64), (4, 0.665), (1, 0.68), (19, 0.70),
                     (94, 0.715), (2, 0.725)]:
        points[index] = (0.5, y)
    left_nose = [(98, 0.455, 0.700), (48, 0.445, 0.675), (97, 0.478, 0.712), (64, 0.440, 0.690),
                 (115, 0.455, 0.650), (220, 0.470, 0.620), (99, 0.465, 0.705), (60, 0.485, 0.718),
                 (75, 0.450, 0.710), (79, 0.462, 0.690), (166, 0.430, 0.700), (20, 0.490, 0.722),
                 (238, 0.470, 0.725), (241, 0.480, 0.728), (196, 0.485, 0.600), (3, 0.475, 0.640),
                 (188, 0.470, 0.560), (193, 0.475, 0.520), (122, 0.465, 0.540), (8, 0.5, 0.47)]
    right_of = {98: 327, 48: 278, 97: 326, 64: 294, 115: 344, 220: 440, 99: 328, 60: 290, 75: 305, 79: 309,
                166: 392, 20: 250, 238: 458, 241: 461, 196: 419, 3: 248, 188: 412, 193: 417, 122: 351}
    for index, x, y in left_nose:
        points[index] = (x, y)
    mirrored(points, right_of.items())

    # The lips: corners, then each arc from the picture's left to its right.
    points[61], points[291] = (0.43, 0.80), (0.57, 0.80)
    points[78], points[308] = (0.44, 0.80), (0.56, 0.80)
    lip_arc(points, [146, 91, 181, 84, 17, 314, 405, 321, 375], 0.43, 0.57, 0.80, 0.035)
    lip_arc(points, [185, 40, 39, 37, 0, 267, 269, 270, 409], 0.43, 0.57, 0.80, -0.028)
    lip_arc(points, [191, 80, 81, 82, 13, 312, 311, 310, 415], 0.44, 0.56, 0.80, -0.010)
    lip_arc(points, [95, 88, 178, 87, 14, 317, 402, 318, 324], 0.44, 0.56, 0.80, 0.012)

    # The folds from the nose's wings down past the corners of the mouth.
    for index, x, y in [(203, 0.430, 0.720), (206, 0.418, 0.742), (216, 0.412, 0.765), (212, 0.418, 0.790)]:
        points[index] = (x, y)
    mirrored(points, [(203, 423), (206, 426), (216, 436), (212, 432)])

    # Every other point fills the face on a grid inside its outline, clear of the features.
    taken = list(points.values())
    free = [i for i in range(COUNT) if i not in points]
    grid = [(0.5 + 0.02 * i, 0.58 + 0.02 * j) for j in range(-17, 18) for i in range(-14, 15)]
    grid.sort(key=lambda p: (math.dist(p, (0.5, 0.58)), p))
    for candidate in grid:
        if not free:
            break
        inside = ((candidate[0] - 0.5) / 0.28) ** 2 + ((candidate[1] - 0.58) / 0.34) ** 2 < 1
        if inside and all(math.dist(candidate, p) > 0.012 for p in taken):
            points[free.pop(0)] = candidate
            taken.append(candidate)
    if free:
        raise SystemExit("the face mesh could not be filled")
    return [points[i] for i in range(COUNT)]


if __name__ == "__main__":
    for x, y in layout():
        print(f"{x:.6f} {y:.6f}")
