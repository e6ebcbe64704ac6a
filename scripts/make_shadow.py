#!/usr/bin/env python3
"""Writes the blobs' floor shadow, assets/textures/blob-shadow.png: a 64 x 64 soft round dot, white RGBA
whose alpha is 1 at the centre and falls off along a smoothstep to exactly 0 at the radius, so the
shadow material's colour tints it and the quad's corners draw nothing. Deterministic: running it
again reproduces the committed file byte for byte.
Standard library only: python3 scripts/make_shadow.py [output folder]
"""
import pathlib
import struct
import sys
import zlib

SIZE = 64
INNER = 0.3  # fraction of the radius at full darkness: the core under the blob, then a soft edge


def smoothstep(edge0, edge1, x):
    t = min(max((x - edge0) / (edge1 - edge0), 0.0), 1.0)
    return t * t * (3.0 - 2.0 * t)


def alpha_at(x, y):
    centre = SIZE / 2.0
    d = ((x + 0.5 - centre) ** 2 + (y + 0.5 - centre) ** 2) ** 0.5 / centre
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
    default = pathlib.Path(__file__).resolve().parent.parent / "assets" / "textures"
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else default
    folder.mkdir(parents=True, exist_ok=True)
    out = folder / "blob-shadow.png"
    out.write_bytes(png_bytes())
    print(f"wrote {out}")


if __name__ == "__main__":
    main()
