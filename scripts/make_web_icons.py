#!/usr/bin/env python3
"""Draws the browser build's app icons web/icons/kest-paint-192.png and kest-paint-512.png: two paint
splats in the first level's side colours (the player's blue over the computer's orange) with a blob
on top, on the page's dark background, with a margin that keeps everything inside the circle a
launcher may cut the icon to.

Standard library only: shapes are functions of (x, y) in 0..1 sampled 3x3 per pixel and written by
make_icons.png_bytes. Run from anywhere; the output is deterministic, so the committed PNGs change only
when this script does.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_icons  # noqa: E402  (png_bytes)

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web", "icons")
SIZES = (192, 512)
SS = 3  # samples per axis

BACKGROUND = (0x1B / 255, 0x1B / 255, 0x24 / 255)
BLUE = (0.05, 0.45, 0.95)
ORANGE = (1.0, 0.55, 0.0)
WHITE = (1.0, 1.0, 1.0)
INK = (0.13, 0.13, 0.17)


def splat(cx, cy, r, lobes, wobble, phase, color):
    """A paint splat: a wobbly disc with droplets around it."""
    drops = [(cx + 1.45 * r * math.cos(a), cy + 1.45 * r * math.sin(a), r * 0.16)
             for a in (phase + 0.6, phase + 2.4, phase + 4.1)]

    def shape(x, y):
        dx, dy = x - cx, y - cy
        edge = r * (1 + wobble * math.sin(lobes * math.atan2(dy, dx) + phase))
        if dx * dx + dy * dy <= edge * edge:
            return color
        for px, py, pr in drops:
            if (x - px) ** 2 + (y - py) ** 2 <= pr * pr:
                return color
        return None

    return shape


def disc(cx, cy, r, color):
    return lambda x, y: color if (x - cx) ** 2 + (y - cy) ** 2 <= r * r else None


def shaded_blob(cx, cy, r, base):
    """The thrower's blob: lit at the top left, darker at the bottom right."""

    def shape(x, y):
        dx, dy = x - cx, (y - cy) * 1.1
        if dx * dx + dy * dy > r * r:
            return None
        t = max(0.0, min(1.0, (dx + dy) / (2 * r) + 0.5))
        light = 1.25 - 0.5 * t
        return tuple(min(1.0, c * light) for c in base)

    return shape


LAYERS = [
    splat(0.60, 0.60, 0.22, 7, 0.10, 0.4, ORANGE),
    splat(0.40, 0.42, 0.21, 6, 0.12, 1.9, BLUE),
    shaded_blob(0.50, 0.52, 0.13, WHITE),
    disc(0.455, 0.50, 0.022, INK),
    disc(0.545, 0.50, 0.022, INK),
]


def render(size):
    rows = []
    n = size * SS
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0]
            for sy in range(SS):
                y = (py * SS + sy + 0.5) / n
                for sx in range(SS):
                    x = (px * SS + sx + 0.5) / n
                    color = BACKGROUND
                    for shape in LAYERS:
                        c = shape(x, y)
                        if c is not None:
                            color = c
                    for i in range(3):
                        acc[i] += color[i]
            row.extend(int(round(v / (SS * SS) * 255)) for v in acc)
        rows.append(row)
    return rows


def main():
    os.makedirs(OUT, exist_ok=True)
    for size in SIZES:
        with open(os.path.join(OUT, f"kest-paint-{size}.png"), "wb") as f:
            f.write(make_icons.png_bytes(size, size, render(size), colour_type=2))  # RGB


if __name__ == "__main__":
    main()
