#!/usr/bin/env python3
"""Draws the gallery's pictures: one thumbnail per level from that level's floor layout in
make_levels.py (floor tiles, holes, the two start cells in the sides' paint colours), written as
assets/textures/icons/level_N.png, and the UI symbols the font cannot draw (a padlock, a play
triangle, the selection frame) under assets/textures/ui/. Standard library only and deterministic; run it after changing a
level layout."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_icons  # noqa: E402  (png_bytes)
import make_levels  # noqa: E402  (LEVELS, spawn, cell_centre)

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "textures")
THUMB = 128
SS = 3  # supersampling per axis

BACKDROP = (0.13, 0.15, 0.3, 1.0)
TILE = (0.93, 0.92, 0.88, 1.0)
TILE_EDGE = (0.8, 0.79, 0.76, 1.0)
HOLE = (0.05, 0.05, 0.1, 1.0)


def render(width, height, shade):
    """shade(x, y) in 0..1 (y down) answers straight RGBA; averaged over SS x SS samples per pixel."""
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0.0] * 4
            for sy in range(SS):
                for sx in range(SS):
                    c = shade((px + (sx + 0.5) / SS) / width, (py + (sy + 0.5) / SS) / height)
                    for k in range(3):
                        acc[k] += c[k] * c[3]
                    acc[3] += c[3]
            a = acc[3] / (SS * SS)
            rgb = [acc[k] / acc[3] if acc[3] > 0 else 0 for k in range(3)]
            row += [round(255 * max(0.0, min(1.0, v))) for v in rgb + [a]]
        rows.append(row)
    return rows


def thumbnail(d):
    layout = d["layout"]
    cols = max(len(r) for r in layout)
    rows = len(layout)
    cells = max(cols, rows) + 1  # half a cell of margin on every side
    ox = (cells - cols) / 2
    oy = (cells - rows) / 2

    def start(near):
        x, _, z = make_levels.spawn(layout, near)
        col = (x + cols * make_levels.CELL / 2) / make_levels.CELL
        row = (rows * make_levels.CELL / 2 - z) / make_levels.CELL
        return col, row

    marks = [(start(True), d["player"]), (start(False), d["ai"])]

    def shade(x, y):
        gx, gy = x * cells - ox, y * cells - oy
        for (cx, cy), colour in marks:
            if math.hypot(gx - cx, gy - cy) < 0.9:
                return tuple(colour) + (1.0,)
        c, r = int(math.floor(gx)), int(math.floor(gy))
        if not (0 <= r < rows and 0 <= c < len(layout[r])) or gx < 0 or gy < 0:
            return BACKDROP
        kind = layout[r][c]
        if kind == " ":
            return BACKDROP
        fx, fy = gx - c, gy - r
        if kind == "o" and math.hypot(fx - 0.5, fy - 0.5) < 0.42:
            return HOLE
        return TILE_EDGE if min(fx, fy, 1 - fx, 1 - fy) < 0.06 else TILE

    return render(THUMB, THUMB, shade)


def padlock(x, y):
    white = (1.0, 1.0, 1.0, 1.0)
    if 0.22 <= x <= 0.78 and 0.45 <= y <= 0.9:  # body
        if math.hypot(x - 0.5, y - 0.62) < 0.06 or (0.48 <= x <= 0.52 and 0.62 <= y <= 0.78):
            return (0.2, 0.2, 0.3, 1.0)  # keyhole
        return white
    d = math.hypot(x - 0.5, y - 0.45)
    if y <= 0.45 and 0.15 <= d <= 0.23:  # shackle
        return white
    return (0.0, 0.0, 0.0, 0.0)


def play(x, y):
    # A triangle pointing right, its tip at (0.85, 0.5).
    inside = x >= 0.2 and abs(y - 0.5) <= (0.85 - x) * 0.62
    return (1.0, 1.0, 1.0, 1.0) if inside else (0.0, 0.0, 0.0, 0.0)


def frame(x, y):
    # The selection frame: a rounded outline, stretched over a cell.
    d = max(abs(x - 0.5), abs(y - 0.5))
    return (1.0, 1.0, 1.0, 1.0) if 0.43 <= d <= 0.5 else (0.0, 0.0, 0.0, 0.0)


def write(relative, width, height, rows):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(make_icons.png_bytes(width, height, rows))


def main():
    for i, d in enumerate(make_levels.LEVELS, start=1):
        write("icons/level_%d.png" % i, THUMB, THUMB, thumbnail(d))
    write("ui/padlock.png", 64, 64, render(64, 64, padlock))
    write("ui/play.png", 64, 64, render(64, 64, play))
    write("ui/frame.png", 64, 64, render(64, 64, frame))
    print("wrote %d level thumbnails and 3 symbols" % len(make_levels.LEVELS))


if __name__ == "__main__":
    main()
