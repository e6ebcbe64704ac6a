#!/usr/bin/env python3
"""Stages what the browser build packs into kest-paint.data: the asset files the paint game reads and
a subset of the UI font holding only the glyphs the game can draw.

Usage: web-data.py ASSET_DIR FONT OUT_DIR

Writes OUT_DIR/assets/ (a copy of the packed asset files) and OUT_DIR/ui-font.ttf, and rewrites
only files whose bytes change, so a link that depends on them reruns only when the packed data does.
Files that do not belong to the web game are left out by kind and folder, never by a list of today's
files:
  - documentation: *.md and *.txt files;
  - the runner game's content: a folder or file named "runner" (any case), or a file whose name
    starts with "runner-" (resources/runner/, scenes/Runner.json, materials/runner-*.json).
Everything else under ASSET_DIR is packed as it is, whatever its type (textures, sounds, music).

The font subset keeps printable ASCII (every text the code builds: numbers, "LEVEL 3") and every
character of every string in the packed JSON files (the texts the assets draw), and drops hinting and
the layout tables, which the UI's glyph atlas does not read.
"""
import json
import os
import shutil
import sys

DOC_SUFFIXES = (".md", ".txt")


def packed(relative):
    """True when the file at this path (relative to the asset folder, '/'-separated) is packed."""
    parts = relative.split("/")
    name = parts[-1]
    if name.lower().endswith(DOC_SUFFIXES):
        return False
    for part in parts[:-1]:
        if part.lower() == "runner":
            return False
    stem = name.rsplit(".", 1)[0].lower()
    return stem != "runner" and not stem.startswith("runner-")


def asset_files(asset_dir):
    for folder, dirs, files in os.walk(asset_dir):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            yield os.path.relpath(path, asset_dir).replace(os.sep, "/"), path


def strings_in(value, out):
    if isinstance(value, str):
        out.update(value)
    elif isinstance(value, dict):
        for item in value.values():
            strings_in(item, out)
    elif isinstance(value, list):
        for item in value:
            strings_in(item, out)


def write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def stage_assets(asset_dir, out_assets):
    kept, chars = set(), set()
    for relative, path in asset_files(asset_dir):
        if not packed(relative):
            continue
        with open(path, "rb") as f:
            data = f.read()
        if relative.endswith(".json"):
            try:
                strings_in(json.loads(data), chars)
            except ValueError as error:
                sys.exit(f"web-data.py: {path} is not valid JSON: {error}")
        write_if_changed(os.path.join(out_assets, relative), data)
        kept.add(relative)
    # Files that left the asset folder (or the packing rule) leave the staged copy too.
    for relative, path in list(asset_files(out_assets)):
        if relative not in kept:
            os.remove(path)
    return kept, chars


def subset_font(font, chars, out_font):
    try:
        from fontTools import subset
    except ImportError:
        sys.exit("web-data.py: Python's fontTools is missing (Debian package python3-fonttools; scripts/setup-web)")
    options = subset.Options()
    options.hinting = False
    options.layout_features = []
    options.notdef_outline = True
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6]  # copyright, names and version: the licence stays with it
    options.drop_tables += ["GSUB", "GPOS", "GDEF", "kern", "FFTM", "DSIG"]
    loaded = subset.load_font(font, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(ord(c) for c in chars))
    # Characters of the texts the font has no glyph for: the game's atlas draws a few icons itself
    # (runtime/ui/GlyphAtlas.cpp: the skip icon U+23ED), anything else shows as '?'. Said, not fatal.
    mapped = loaded.getBestCmap()
    lacking = sorted(ord(c) for c in chars if ord(c) not in mapped and c.isprintable())
    if lacking:
        print("web-data.py: the UI font has no glyph for " + ", ".join(f"U+{c:04X}" for c in lacking))
    subsetter.subset(loaded)
    temporary = out_font + ".tmp"
    subset.save_font(loaded, temporary, options)
    with open(temporary, "rb") as f:
        data = f.read()
    os.remove(temporary)
    write_if_changed(out_font, data)
    return len(data)


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: web-data.py ASSET_DIR FONT OUT_DIR")
    asset_dir, font, out_dir = sys.argv[1:]
    if not os.path.isdir(os.path.join(asset_dir, "resources")):
        sys.exit(f"web-data.py: {asset_dir} holds no resources/ folder")
    if not os.path.isfile(font):
        sys.exit(f"web-data.py: the UI font {font} is missing (Debian package fonts-dejavu-core)")
    kept, chars = stage_assets(asset_dir, os.path.join(out_dir, "assets"))
    chars.update(chr(c) for c in range(0x20, 0x7F))
    chars.discard("\n")
    size = subset_font(font, chars, os.path.join(out_dir, "ui-font.ttf"))
    print(f"web-data.py: {len(kept)} asset files, font subset of {len(chars)} characters ({size} bytes)")


if __name__ == "__main__":
    main()
