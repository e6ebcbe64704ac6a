#!/usr/bin/env python3
"""Draws the UI's flat shapes into assets/textures/ui/ as RGBA PNG files (loaded as "sprites/ui/NAME").

The shapes are white with anti-aliased edges so that an image's colour tints them: rounded rectangles
in the aspect ratios the menus use (wide buttons, square panels, pills), a disc and a ring for the
countdown, wedges of a wide band and a needle for the bonus menu's multiplier gauge, the stage-bar
slots, a confetti square, a gear for the settings button, the settings switches' icons (speaker, vibrating phone, note), and a gold coin that is coloured already. The
rounded shapes are drawn at the size they are shown at on the 1080 x 1920 reference layout, so that a
stretched image keeps round corners. Standard library only; the output is deterministic, so running
the script again reproduces the committed files byte for byte.

Usage: python3 scripts/make_ui_sprites.py [output folder]
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_icons  # noqa: E402  (png_bytes)


def write_png(path, width, height, pixels):
    """pixels: a function (x, y) -> (r, g, b, a) in 0..255, y counting down from the top row."""
    rows = [bytes(v for x in range(width) for v in pixels(x, y)) for y in range(height)]
    with open(path, "wb") as f:
        f.write(make_icons.png_bytes(width, height, rows))


def coverage(distance):
    """Anti-aliased coverage of a pixel whose centre lies `distance` inside (+) or outside (-) an edge."""
    return max(0.0, min(1.0, distance + 0.5))


def rounded_rect(width, height, radius):
    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        cx = min(max(px, radius), width - radius)
        cy = min(max(py, radius), height - radius)
        inside = radius - math.hypot(px - cx, py - cy)
        a = coverage(inside)
        return (255, 255, 255, round(255 * a))
    return pixel


def ring(size, outer, inner):
    c = size / 2

    def pixel(x, y):
        d = math.hypot(x + 0.5 - c, y + 0.5 - c)
        a = min(coverage(outer - d), coverage(d - inner))
        return (255, 255, 255, round(255 * a))
    return pixel


def band_wedge(size, outer, inner, degrees, gap=0.8):
    """A piece of a wide ring centred on straight up, `degrees` wide less `gap` on each side, so that
    wedges turned next to each other keep a thin seam between them."""
    c = size / 2
    half = math.radians(degrees / 2 - gap)

    def pixel(x, y):
        px, py = x + 0.5 - c, c - (y + 0.5)  # y up
        d = math.hypot(px, py)
        if d < inner - 1 or d > outer + 1:
            return (255, 255, 255, 0)
        # Distance in pixels from the nearer straight edge, at this radius.
        side = (half - abs(math.atan2(px, py))) * d
        a = min(coverage(outer - d), coverage(d - inner), coverage(side))
        return (255, 255, 255, round(255 * a))
    return pixel


def coin(size):
    c = size / 2
    outer, rim = size / 2 - 2, size / 2 - 14

    def pixel(x, y):
        d = math.hypot(x + 0.5 - c, y + 0.5 - c)
        a = coverage(outer - d)
        if d < rim:
            shade = (255, 214, 64)   # face
        else:
            shade = (232, 160, 20)   # rim
        # A soft highlight towards the top left reads as a metal disc on a flat screen.
        glow = max(0.0, 1 - math.hypot(x - size * 0.35, y - size * 0.3) / (size * 0.45)) * 0.35
        r, g, b = (min(255, round(v + (255 - v) * glow)) for v in shade)
        return (r, g, b, round(255 * a))
    return pixel


def gear(size, teeth=8):
    """A white gear: a ring with `teeth` flat-topped teeth and a round hole, 4 x 4 samples a pixel."""
    c = size / 2
    outer, root, hole = size * 0.47, size * 0.36, size * 0.15

    def inside(px, py):
        dx, dy = px - c, py - c
        d = math.hypot(dx, dy)
        if d < hole or d > outer:
            return False
        if d <= root:
            return True
        # A tooth covers the middle 40 % of each tooth period, with straight sides.
        period = 2 * math.pi / teeth
        a = (math.atan2(dy, dx) + period / 4) % period
        half_width = size * 0.085
        return abs(math.sin(a - period / 2) * d) < half_width

    def pixel(x, y):
        hits = sum(inside(x + (i + 0.5) / 4, y + (j + 0.5) / 4) for i in range(4) for j in range(4))
        return (255, 255, 255, round(255 * hits / 16))
    return pixel


def rounded_outline(width, height, radius, thickness):
    """A rounded rectangle's rim only: the shop's selection frame."""
    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        cx = min(max(px, radius), width - radius)
        cy = min(max(py, radius), height - radius)
        inside = radius - math.hypot(px - cx, py - cy)
        a = min(coverage(inside), coverage(thickness - inside))
        return (255, 255, 255, round(255 * a))
    return pixel


def padlock(size):
    """A white padlock: a shackle ring over a rounded body with a dark keyhole."""
    body = rounded_rect(int(size * 0.7), int(size * 0.5), size * 0.1)
    bx, by = size * 0.15, size * 0.44

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        if by <= py <= by + size * 0.5 and bx <= px <= bx + size * 0.7:
            r, g, b, a = body(int(px - bx), int(py - by))
            if math.hypot(px - size / 2, py - (by + size * 0.22)) < size * 0.07:
                return (60, 60, 80, a)
            return (r, g, b, a)
        d = math.hypot(px - size / 2, py - by)
        if py <= by:
            return (255, 255, 255, round(255 * min(coverage(size * 0.26 - d), coverage(d - size * 0.17))))
        return (255, 255, 255, 0)
    return pixel


def finger(width, height):
    """A pointing hand for the throw tutorial: an upright index finger over a fist, white with a dark
    outline so it reads on the white floor; the fingertip is at the top centre of the image."""
    def capsule(px, py, x0, x1, y0, y1):
        r = (x1 - x0) / 2
        cx = (x0 + x1) / 2
        cy = min(max(py, y0 + r), y1 - r)
        return r - math.hypot(px - cx, py - cy)

    def box(px, py, x0, x1, y0, y1, r):
        cx = min(max(px, x0 + r), x1 - r)
        cy = min(max(py, y0 + r), y1 - r)
        return r - math.hypot(px - cx, py - cy)

    w, h = width, height
    outline = 0.035 * w

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        inside = max(capsule(px, py, 0.36 * w, 0.64 * w, 0.01 * h, 0.62 * h),
                     box(px, py, 0.12 * w, 0.9 * w, 0.42 * h, 0.99 * h, 0.16 * w))
        a = coverage(inside)
        fill = coverage(inside - outline)
        shade = round(50 + 205 * fill)
        return (shade, shade, min(255, shade + 10), round(255 * a))
    return pixel


def supersampled(size, inside):
    """A white shape from a point test in unit coordinates (y down), 4 x 4 samples a pixel."""
    def pixel(x, y):
        hits = sum(inside((x + (i + 0.5) / 4) / size, (y + (j + 0.5) / 4) / size) for i in range(4) for j in range(4))
        return (255, 255, 255, round(255 * hits / 16))
    return pixel


def speaker(u, v):
    """The sound switch's icon: a speaker with two sound waves."""
    if 0.1 <= u <= 0.3 and 0.37 <= v <= 0.63:
        return True
    if 0.3 <= u <= 0.5 and abs(v - 0.5) <= 0.13 + (u - 0.3) * 1.6:
        return True
    d, a = math.hypot(u - 0.5, v - 0.5), abs(math.atan2(v - 0.5, u - 0.5))
    return u > 0.5 and a < 0.9 and any(abs(d - r) < 0.04 for r in (0.2, 0.33))


def vibrate(u, v):
    """The vibration switch's icon: a phone between two pairs of shaking lines."""
    cx, cy = min(max(u, 0.36), 0.64), min(max(v, 0.2), 0.8)
    if math.hypot(u - cx, v - cy) < 0.06 and not (0.36 <= u <= 0.64 and 0.24 <= v <= 0.72):
        return True
    for x, half in ((0.2, 0.2), (0.8, 0.2), (0.07, 0.12), (0.93, 0.12)):
        if abs(u - x) < 0.035 and abs(v - 0.5) < half:
            return True
    return False


def note(u, v):
    """A music switch's icon: an eighth note."""
    if ((u - 0.36) / 0.16) ** 2 + ((v - 0.74) / 0.12) ** 2 < 1:
        return True
    if 0.46 <= u <= 0.52 and 0.16 <= v <= 0.74:
        return True
    return 0.52 <= u <= 0.78 and 0.16 + (u - 0.52) * 0.5 <= v <= 0.27 + (u - 0.52) * 0.5


SHAPES = {
    "finger": (160, 220, finger(160, 220)),
    "cell": (220, 220, rounded_rect(220, 220, 36)),
    "cell_frame": (220, 220, rounded_outline(220, 220, 36, 10)),
    "tab": (320, 150, rounded_rect(320, 150, 40)),
    "tab_inactive": (320, 150, lambda x, y: (150, 156, 178, rounded_rect(320, 150, 40)(x, y)[3])),
    "lock": (96, 96, padlock(96)),
    "button": (720, 200, rounded_rect(720, 200, 90)),
    "button_small": (200, 200, rounded_rect(200, 200, 56)),
    "panel": (900, 900, rounded_rect(900, 900, 72)),
    "pill": (420, 120, rounded_rect(420, 120, 60)),
    "bar": (900, 64, rounded_rect(900, 64, 32)),
    "disc": (256, 256, ring(256, 126, -1)),
    "ring": (256, 256, ring(256, 126, 104)),
    "gauge_wedge_15": (640, 640, band_wedge(640, 318, 196, 15)),
    "gauge_wedge_20": (640, 640, band_wedge(640, 318, 196, 20)),
    "gauge_wedge_30": (640, 640, band_wedge(640, 318, 196, 30)),
    "needle": (28, 300, rounded_rect(28, 300, 14)),
    "slot": (96, 96, rounded_rect(96, 96, 48)),
    "slot_bonus": (96, 96, ring(96, 46, 30)),
    "confetti": (16, 16, rounded_rect(16, 16, 3)),
    "coin": (128, 128, coin(128)),
    "gear": (128, 128, gear(128)),
    "icon_sound": (96, 96, supersampled(96, speaker)),
    "icon_vibrate": (96, 96, supersampled(96, vibrate)),
    "icon_music": (96, 96, supersampled(96, note)),
    "white": (8, 8, lambda x, y: (255, 255, 255, 255)),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "textures", "ui")
    os.makedirs(out, exist_ok=True)
    for name, (w, h, pixel) in SHAPES.items():
        write_png(os.path.join(out, name + ".png"), w, h, pixel)
        print("wrote", os.path.join(out, name + ".png"))


if __name__ == "__main__":
    main()
