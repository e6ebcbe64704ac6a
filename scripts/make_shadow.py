#!/usr/bin/env python3
"""Writes the blobs' floor shadow, assets/textures/blob-shadow.png: a 64 x 64 soft round dot, white RGBA
whose alpha is 1 at the centre and falls off along a smoothstep to exactly 0 at the radius, so the
shadow material's colour tints it and the quad's corners draw nothing. Deterministic: running it
again reproduces the committed file byte for byte.
Standard library only: python3 scripts/make_shadow.py [output folder]
"""
import os
import pathlib
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_icons  # noqa: E402  (png_bytes)

SIZE = 64
INNER = 0.3  # fraction of the radius at full darkness: the core under the blob, then a soft edge


def smoothstep(edge0, edge1, x):
    t = min(max((x - edge0) / (edge1 - edge0), 0.0), 1.0)
    return t * t * (3.0 - 2.0 * t)


def alpha_at(x, y):
    centre = SIZE / 2.0
    d = ((x + 0.5 - centre) ** 2 + (y + 0.5 - centre) ** 2) ** 0.5 / centre
    return round(255 * (1.0 - smoothstep(INNER, 1.0, d)))


def png_bytes():
    rows = [bytes(v for x in range(SIZE) for v in (255, 255, 255, alpha_at(x, y))) for y in range(SIZE)]
    return make_icons.png_bytes(SIZE, SIZE, rows)


def main():
    default = pathlib.Path(__file__).resolve().parent.parent / "assets" / "textures"
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else default
    folder.mkdir(parents=True, exist_ok=True)
    out = folder / "blob-shadow.png"
    out.write_bytes(png_bytes())
    print(f"wrote {out}")


if __name__ == "__main__":
    main()
