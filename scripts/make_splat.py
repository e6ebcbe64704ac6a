#!/usr/bin/env python3
"""Writes assets/textures/splat.png (64 x 64), the paint splat a blob leaves for a moment where it
lands hard (ThrowerLook): a round blot with a wavy rim and a few droplets around it. White RGBA; the
alpha is the shape, with a soft one-pixel edge, and the colour comes from the side's tint. The shape
is drawn from fixed numbers, so running this again writes the same file.
Standard library only: python3 scripts/make_splat.py [output folder]
"""
import math
import os
import pathlib
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_icons  # noqa: E402  (png_bytes)

SIZE = 64
# The rim's waves: (how many around, how deep as a share of the radius, phase).
WAVES = [(5, 0.10, 0.3), (9, 0.06, 1.7), (14, 0.035, 4.1)]
# Droplets: (angle in turns, distance and radius as shares of the blot's radius).
DROPS = [(0.03, 1.42, 0.16), (0.21, 1.3, 0.11), (0.37, 1.5, 0.13), (0.52, 1.33, 0.09), (0.66, 1.46, 0.15),
         (0.83, 1.36, 0.1), (0.93, 1.55, 0.08)]
RADIUS = 0.56  # the blot's mean radius as a share of half the texture


def coverage(x, y):
    """How much of pixel (x, y) the splat covers, 0..1, from the signed distance to its outline."""
    half = SIZE / 2.0
    px, py = (x + 0.5 - half) / half, (y + 0.5 - half) / half
    d = math.hypot(px, py)
    a = math.atan2(py, px)
    rim = RADIUS * (1 + sum(depth * math.sin(n * a + phase) for n, depth, phase in WAVES))
    inside = rim - d
    for turn, dist, r in DROPS:
        ang = turn * 2 * math.pi
        cx, cy = math.cos(ang) * dist * RADIUS, math.sin(ang) * dist * RADIUS
        inside = max(inside, r * RADIUS - math.hypot(px - cx, py - cy))
    edge = 1.0 / half  # one pixel
    return min(max(inside / edge + 0.5, 0.0), 1.0)


def png_bytes():
    rows = [bytes(v for x in range(SIZE) for v in (255, 255, 255, round(255 * coverage(x, y))))
            for y in range(SIZE)]
    return make_icons.png_bytes(SIZE, SIZE, rows)


def main():
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "assets" / "textures"
    root.mkdir(parents=True, exist_ok=True)
    (root / "splat.png").write_bytes(png_bytes())


if __name__ == "__main__":
    main()
