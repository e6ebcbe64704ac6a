#!/usr/bin/env python3
"""Writes the paint brush stamps, soft round dots: assets/textures/brush.png (32 x 32, the player's) and
assets/textures/brush-N.png (N x N, the computer throwers' wider brushes).

White RGBA. Alpha is full in the inner third of the radius and falls off along a
smoothstep to exactly 0 at the radius, so stamps blend without a visible rim and the corners
of the square paint nothing. Only the alpha channel is read by the paint surface.
Standard library only: python3 scripts/make_brush.py [output folder]
"""
import os
import pathlib
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_icons  # noqa: E402  (png_bytes)

# The player's brush, and the wider ones of the computer's throwers, named by size: every width the
# thrower knob `brush` can take (ContentOverrides::kBrushSizes in src/games/paint/ContentOverrides.h).
BRUSH_WIDTHS = [36, 40, 44, 48, 52, 56, 58, 60, 64, 68]
SIZES = {"brush": 32, **{"brush-%d" % w: w for w in BRUSH_WIDTHS}}
INNER = 0.35  # fraction of the radius that stays fully opaque
# The faintest alpha a brush pixel paints with. A fainter rim would blend a pixel so little that it
# stays in the other side's colour for dozens of frames, and each of those frames would count as a
# take-over again: a blob resting on the other side's paint would pump its count up.
MIN_ALPHA = 32


def smoothstep(edge0, edge1, x):
    t = min(max((x - edge0) / (edge1 - edge0), 0.0), 1.0)
    return t * t * (3.0 - 2.0 * t)


def alpha_at(size, x, y):
    centre = (size - 1) / 2.0
    radius = centre  # the outermost pixel centres of each side reach 0
    d = ((x - centre) ** 2 + (y - centre) ** 2) ** 0.5 / radius
    a = round(255 * (1.0 - smoothstep(INNER, 1.0, d)))
    return 0 if a < MIN_ALPHA // 2 else max(a, MIN_ALPHA)


def png_bytes(size):
    rows = [bytes(v for x in range(size) for v in (255, 255, 255, alpha_at(size, x, y))) for y in range(size)]
    return make_icons.png_bytes(size, size, rows)


def main():
    default = pathlib.Path(__file__).resolve().parent.parent / "assets" / "textures"
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else default
    folder.mkdir(parents=True, exist_ok=True)
    for name, size in SIZES.items():
        out = folder / (name + ".png")
        out.write_bytes(png_bytes(size))
        print(f"wrote {out}")


if __name__ == "__main__":
    main()
