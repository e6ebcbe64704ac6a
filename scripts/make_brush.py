#!/usr/bin/env python3
"""Writes assets/textures/brush.png: the paint brush stamp, a soft round dot.

White RGBA, 32 x 32. Alpha is full in the inner third of the radius and falls off along a
smoothstep to exactly 0 at the radius, so stamps blend without a visible rim and the corners
of the square paint nothing. Only the alpha channel is read by the paint surface.
Standard library only: python3 scripts/make_brush.py [output.png]
"""
import pathlib
import struct
import sys
import zlib

SIZE = 32
INNER = 0.35  # fraction of the radius that stays fully opaque


def smoothstep(edge0, edge1, x):
    t = min(max((x - edge0) / (edge1 - edge0), 0.0), 1.0)
    return t * t * (3.0 - 2.0 * t)


def alpha_at(x, y):
    centre = (SIZE - 1) / 2.0
    radius = centre  # the outermost pixel centres of each side reach 0
    d = ((x - centre) ** 2 + (y - centre) ** 2) ** 0.5 / radius
    return round(255 * (1.0 - smoothstep(INNER, 1.0, d)))


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_bytes():
    rows = bytearray()
    for y in range(SIZE):
        rows.append(0)  # filter type: none
        for x in range(SIZE):
            rows += bytes((255, 255, 255, alpha_at(x, y)))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
            + chunk(b"IEND", b""))


def main():
    default = pathlib.Path(__file__).resolve().parent.parent / "assets" / "textures" / "brush.png"
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else default
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_bytes(png_bytes())
    print(f"wrote {out}")


if __name__ == "__main__":
    main()
