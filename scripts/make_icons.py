#!/usr/bin/env python3
"""Draws the shop icons as small PNGs under assets/textures/icons/.

Standard library only: pixels are drawn into a float RGBA buffer with 4x4 supersampling for smooth
edges and written with zlib and struct. Run from anywhere; the output is deterministic, so the
committed PNGs change only when this script does.
"""
import math
import os
import struct
import zlib

SIZE = 64
SS = 4  # supersampling per axis
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "textures", "icons")


def png_bytes(width, height, rgba_rows, colour_type=6):
    """An 8-bit PNG of the rows (bytes per pixel: 4 for colour type 6, RGBA; 3 for type 2, RGB),
    unfiltered, at zlib's best compression. The other generators write their pictures with it too."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rgba_rows)
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


class Canvas:
    """Shapes are functions of (x, y) in 0..1 (y down) answering a colour or None."""

    def __init__(self):
        self.layers = []

    def add(self, shape):
        self.layers.append(shape)

    def render(self):
        rows = []
        n = SIZE * SS
        for py in range(SIZE):
            row = []
            for px in range(SIZE):
                acc = [0.0, 0.0, 0.0, 0.0]
                for sy in range(SS):
                    for sx in range(SS):
                        x = (px * SS + sx + 0.5) / n
                        y = (py * SS + sy + 0.5) / n
                        r, g, b, a = 0.0, 0.0, 0.0, 0.0
                        for shape in self.layers:
                            c = shape(x, y)
                            if c is None:
                                continue
                            cr, cg, cb, ca = c
                            # "over" compositing on straight alpha
                            out_a = ca + a * (1 - ca)
                            if out_a > 0:
                                r = (cr * ca + r * a * (1 - ca)) / out_a
                                g = (cg * ca + g * a * (1 - ca)) / out_a
                                b = (cb * ca + b * a * (1 - ca)) / out_a
                            a = out_a
                        acc[0] += r * a
                        acc[1] += g * a
                        acc[2] += b * a
                        acc[3] += a
                samples = SS * SS
                alpha = acc[3] / samples
                if alpha > 0:
                    color = [acc[i] / acc[3] for i in range(3)]
                else:
                    color = [0.0, 0.0, 0.0]
                row.extend(int(round(max(0.0, min(1.0, v)) * 255)) for v in color + [alpha])
            rows.append(row)
        return rows


def hex_color(h, a=1.0):
    h = h.lstrip("#")
    return (int(h[0:2], 16) / 255, int(h[2:4], 16) / 255, int(h[4:6], 16) / 255, a)


def mix(c1, c2, t):
    return tuple(c1[i] + (c2[i] - c1[i]) * t for i in range(4))


def disc(cx, cy, r, color):
    return lambda x, y: color if (x - cx) ** 2 + (y - cy) ** 2 <= r * r else None


def blob(cx, cy, r, wobble, lobes, color, phase=0.0):
    def shape(x, y):
        dx, dy = x - cx, y - cy
        angle = math.atan2(dy, dx)
        edge = r * (1 + wobble * math.sin(lobes * angle + phase))
        return color if dx * dx + dy * dy <= edge * edge else None

    return shape


def shaded_blob(cx, cy, r, base, light, dark):
    """A squashy blob with a lit top-left and a shaded bottom-right."""

    def shape(x, y):
        dx, dy = x - cx, (y - cy) * 1.12
        d = math.hypot(dx, dy)
        angle = math.atan2(dy, dx)
        edge = r * (1 + 0.05 * math.sin(5 * angle + 0.7))
        if d > edge:
            return None
        t = max(0.0, min(1.0, (dx + dy) / (2 * r) + 0.5))
        c = mix(light, base, min(1.0, t * 1.6)) if t < 0.6 else mix(base, dark, (t - 0.6) / 0.4)
        return c

    return shape


def eyes(cx, cy, spacing, r):
    white, pupil = hex_color("ffffff"), hex_color("20202a")
    shapes = []
    for side in (-1, 1):
        shapes.append(disc(cx + side * spacing, cy, r, white))
        shapes.append(disc(cx + side * spacing + r * 0.25, cy + r * 0.15, r * 0.5, pupil))
    return shapes


def skin_icon(base, light, dark, pattern=None):
    c = Canvas()
    c.add(shaded_blob(0.5, 0.54, 0.36, hex_color(base), hex_color(light), hex_color(dark)))
    if pattern:
        c.add(pattern)
    c.add(disc(0.36, 0.38, 0.06, hex_color("ffffff", 0.55)))
    for s in eyes(0.5, 0.5, 0.11, 0.065):
        c.add(s)
    return c


def stars_pattern(color):
    points = [(0.32, 0.66), (0.62, 0.72), (0.7, 0.42), (0.45, 0.78), (0.3, 0.5)]
    shapes = [disc(px, py, 0.022, hex_color(color)) for px, py in points]
    return lambda x, y: next((s(x, y) for s in shapes if s(x, y)), None)


def trail_icon(colors, style):
    c = Canvas()
    c.add(disc(0.5, 0.5, 0.46, hex_color("2b2d42", 0.9)))

    def path(t):  # a wave from lower left to upper right
        return 0.16 + 0.68 * t, 0.7 - 0.4 * t + 0.08 * math.sin(t * math.tau * 1.5)

    steps = 9
    for i in range(steps):
        t = i / (steps - 1)
        px, py = path(t)
        color = hex_color(colors[i % len(colors)])
        r = 0.035 + 0.05 * t
        if style == "dots":
            c.add(disc(px, py, r, color))
        elif style == "bubbles":
            c.add(disc(px, py, r * 1.1, color))
            c.add(disc(px - r * 0.35, py - r * 0.35, r * 0.35, hex_color("ffffff", 0.7)))
        elif style == "sparkle":
            c.add(diamond(px, py, r * 1.4, color))
        else:  # solid strokes: overlapping discs along the path
            for k in range(6):
                tt = t + k / (6 * (steps - 1))
                if tt <= 1:
                    qx, qy = path(tt)
                    c.add(disc(qx, qy, 0.05, color))
    return c


def diamond(cx, cy, r, color):
    return lambda x, y: color if abs(x - cx) + abs(y - cy) <= r else None


def star(cx, cy, r_out, r_in, color, points=5):
    def shape(x, y):
        dx, dy = x - cx, y - cy
        angle = math.atan2(dy, dx) + math.pi / 2
        sector = math.tau / points
        a = (angle % sector) / sector  # 0..1 inside one point
        edge = r_in + (r_out - r_in) * (1 - abs(a - 0.5) * 2)
        return color if math.hypot(dx, dy) <= edge else None

    return shape


def rank_icon(fill, rim, stars):
    c = Canvas()
    c.add(disc(0.5, 0.5, 0.45, hex_color(rim)))
    c.add(disc(0.5, 0.5, 0.38, hex_color(fill)))
    positions = {1: [0.5], 2: [0.38, 0.62], 3: [0.3, 0.5, 0.7], 4: [0.26, 0.42, 0.58, 0.74]}[stars]
    size = 0.16 if stars <= 2 else 0.11
    for px in positions:
        c.add(star(px, 0.52, size, size * 0.45, hex_color("fff3b0")))
    return c


def pattern_overlay(style):
    """Dark marks on a white blob: what a pattern texture paints on the skin."""
    ink = hex_color("2b2d42", 0.85)
    if style == "dots":
        shapes = [disc(px, py, 0.045, ink) for px, py in [(0.3, 0.6), (0.5, 0.72), (0.7, 0.6), (0.4, 0.32), (0.62, 0.3)]]
    elif style == "stripes":
        return lambda x, y: ink if (x - 0.5) ** 2 + ((y - 0.54) * 1.12) ** 2 <= 0.34 ** 2 and int((x + y) * 10) % 2 == 0 else None
    elif style == "sparkle":
        shapes = [star(px, py, 0.07, 0.03, hex_color("ffd166")) for px, py in [(0.3, 0.66), (0.68, 0.68), (0.5, 0.28)]]
    elif style == "rainbow":
        hues = ["ef476f", "f78c6b", "ffd166", "06d6a0", "118ab2", "9b5de5"]
        return lambda x, y: (hex_color(hues[min(5, int((y - 0.18) / 0.72 * 6))], 0.8)
                             if (x - 0.5) ** 2 + ((y - 0.54) * 1.12) ** 2 <= 0.34 ** 2 else None)
    elif style == "glitter":
        shapes = [diamond(0.2 + 0.6 * ((k * 37) % 11) / 10, 0.25 + 0.55 * ((k * 53) % 13) / 12, 0.03,
                          hex_color(["f15bb5", "fee440", "00f5d4"][k % 3])) for k in range(14)]
    else:  # bubbles
        shapes = [disc(px, py, r, hex_color("8ecae6", 0.9)) for px, py, r in
                  [(0.32, 0.62, 0.07), (0.62, 0.7, 0.05), (0.7, 0.42, 0.06), (0.42, 0.3, 0.04)]]
    return lambda x, y: next((c for c in (sh(x, y) for sh in shapes) if c), None)


def pattern_icon(style):
    c = Canvas()
    c.add(shaded_blob(0.5, 0.54, 0.36, hex_color("f1f1f4"), hex_color("ffffff"), hex_color("b8b8c4")))
    if style:
        c.add(pattern_overlay(style))
    for s in eyes(0.5, 0.5, 0.11, 0.065):
        c.add(s)
    return c


def hat_shape(kind):
    """The hat alone, drawn over a small blob top."""
    red, gold, black, blue = hex_color("ef476f"), hex_color("ffd166"), hex_color("2b2d42"), hex_color("118ab2")
    if kind == "party":
        body = lambda x, y: red if 0.22 <= y <= 0.7 and abs(x - 0.5) <= (y - 0.22) * 0.45 else None
        return [body, disc(0.5, 0.2, 0.06, gold)]
    if kind == "top":
        return [lambda x, y: black if 0.62 <= y <= 0.7 and abs(x - 0.5) <= 0.3 else None,
                lambda x, y: black if 0.2 <= y <= 0.64 and abs(x - 0.5) <= 0.18 else None,
                lambda x, y: red if 0.54 <= y <= 0.6 and abs(x - 0.5) <= 0.18 else None]
    if kind == "crown":
        def crown(x, y):
            if abs(x - 0.5) > 0.28 or y > 0.7:
                return None
            peak = 0.3 + 0.12 * abs(math.sin((x - 0.22) / 0.56 * math.pi * 2))
            return gold if y >= peak else None
        return [crown, disc(0.5, 0.56, 0.04, red)]
    if kind == "beanie":
        return [lambda x, y: blue if y <= 0.7 and (x - 0.5) ** 2 + ((y - 0.7) * 1.1) ** 2 <= 0.28 ** 2 else None,
                lambda x, y: hex_color("8ecae6") if 0.62 <= y <= 0.72 and abs(x - 0.5) <= 0.29 else None,
                disc(0.5, 0.4, 0.07, hex_color("edf2f4"))]
    if kind == "wizard":
        body = lambda x, y: hex_color("5a189a") if 0.12 <= y <= 0.68 and abs(x - 0.5 - (0.68 - y) * 0.12) <= (y - 0.12) * 0.42 else None
        return [body, lambda x, y: hex_color("5a189a") if 0.64 <= y <= 0.72 and abs(x - 0.5) <= 0.32 else None,
                star(0.52, 0.48, 0.06, 0.025, gold)]
    return []


def hat_icon(kind):
    c = Canvas()
    c.add(lambda x, y: hex_color("f1f1f4") if (x - 0.5) ** 2 + ((y - 1.05) * 1.1) ** 2 <= 0.4 ** 2 else None)
    if kind is None:  # no hat: a soft ring with a slash
        ring = hex_color("8d99ae")
        c.add(lambda x, y: ring if 0.26 ** 2 <= (x - 0.5) ** 2 + (y - 0.42) ** 2 <= 0.31 ** 2 else None)
        c.add(lambda x, y: ring if abs((x - 0.5) + (y - 0.42)) <= 0.035 and (x - 0.5) ** 2 + (y - 0.42) ** 2 <= 0.29 ** 2 else None)
    for shape in hat_shape(kind):
        c.add(shape)
    return c


def tab_icon(kind):
    c = Canvas()
    if kind == "skins":
        c.add(shaded_blob(0.5, 0.55, 0.38, hex_color("ef476f"), hex_color("ff8fab"), hex_color("b5173f")))
        for s in eyes(0.5, 0.5, 0.12, 0.07):
            c.add(s)
    elif kind == "hats":
        return hat_icon("top")
    elif kind == "patterns":
        return pattern_icon("dots")
    else:
        return trail_icon(["ffd166", "06d6a0", "118ab2", "ef476f"], "stroke")
    return c


ICONS = {
    # blob skins
    "skin_classic": lambda: skin_icon("118ab2", "5fc3e4", "0b5d78"),
    "skin_cherry": lambda: skin_icon("e63946", "ff8a8f", "9d1c26"),
    "skin_lime": lambda: skin_icon("80b918", "c5f277", "4f7a0b"),
    "skin_ocean": lambda: skin_icon("0077b6", "48cae4", "023e8a"),
    "skin_sunset": lambda: skin_icon("f77f00", "fcbf49", "d62828"),
    "skin_grape": lambda: skin_icon("7b2cbf", "c77dff", "3c096c"),
    "skin_galaxy": lambda: skin_icon("240046", "5a189a", "10002b", stars_pattern("ffffff")),
    # patterns painted on the blob
    "pattern_plain": lambda: pattern_icon(None),
    "pattern_dots": lambda: pattern_icon("dots"),
    "pattern_stripes": lambda: pattern_icon("stripes"),
    "pattern_sparkle": lambda: pattern_icon("sparkle"),
    "pattern_rainbow": lambda: pattern_icon("rainbow"),
    "pattern_glitter": lambda: pattern_icon("glitter"),
    "pattern_bubbles": lambda: pattern_icon("bubbles"),
    # hats
    "hat_none": lambda: hat_icon(None),
    "hat_party": lambda: hat_icon("party"),
    "hat_top": lambda: hat_icon("top"),
    "hat_beanie": lambda: hat_icon("beanie"),
    "hat_wizard": lambda: hat_icon("wizard"),
    "hat_crown": lambda: hat_icon("crown"),
    # tabs
    "tab_skins": lambda: tab_icon("skins"),
    "tab_hats": lambda: tab_icon("hats"),
    "tab_patterns": lambda: tab_icon("patterns"),
    # ranks
    "rank_doodler": lambda: rank_icon("cd7f32", "8c5523", 1),
    "rank_painter": lambda: rank_icon("c0c0c0", "7d7d7d", 2),
    "rank_artist": lambda: rank_icon("ffd700", "b8860b", 3),
    "rank_master": lambda: rank_icon("9b5de5", "5a189a", 4),
}
# The gallery's level pictures are thumbnails of the floors, drawn by make_gallery_art.py.


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in sorted(ICONS.items()):
        data = png_bytes(SIZE, SIZE, make().render())
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(data)
    print(f"wrote {len(ICONS)} icons to {os.path.normpath(OUT)}")


if __name__ == "__main__":
    main()
