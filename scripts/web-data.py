#!/usr/bin/env python3
"""Stages what the browser build packs: kest-paint.data, the asset files every visit reads and a
subset of the UI font holding only the glyphs the games can draw, and one package per game with an
asset folder of its own (assets/games/NAME), fetched only when that game is played.

Usage: web-data.py ASSET_DIR FONT OUT_DIR

Writes OUT_DIR/assets/ (a copy of the shared asset files), OUT_DIR/games/NAME/ (a copy of each game's
own folder), OUT_DIR/games.txt (one "NAME TITLE" line per game folder, TITLE from the MenuTitle of its
scenes, else the name) and OUT_DIR/ui-font.ttf, and rewrites only files whose bytes change, so a link
that depends on them reruns only when the packed data does. Files are sorted by kind and folder,
never by a list of today's files:
  - documentation (*.md and *.txt files) is left out;
  - assets/games/NAME/ goes to that game's package, mounted at /assets/games/NAME as natively;
  - everything else under ASSET_DIR goes to kest-paint.data as it is, whatever its type.

The font subset keeps printable ASCII (every text the code builds: numbers, "LEVEL 3") and every
character of every string in the staged JSON files of all the packages (the texts the assets draw),
and drops hinting and the layout tables, which the UI's glyph atlas does not read.
"""
import json
import os
import shutil
import sys

DOC_SUFFIXES = (".md", ".txt")


def packed(relative):
    """The package a file (its path relative to the asset folder, '/'-separated) goes to: "" for the
    shared data, a game's name for its own package, or None when it is left out."""
    parts = relative.split("/")
    if parts[-1].lower().endswith(DOC_SUFFIXES):
        return None
    if parts[0] == "games":
        return parts[1] if len(parts) > 2 else None
    return ""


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


def stage_assets(asset_dir, out_dir):
    """Copies each packed file to OUT_DIR/assets/ or OUT_DIR/games/NAME/; answers the staged files (by
    package), the characters of their JSON strings and each game's title."""
    kept, chars, titles = {}, set(), {}
    for relative, path in asset_files(asset_dir):
        package = packed(relative)
        if package is None:
            continue
        with open(path, "rb") as f:
            data = f.read()
        if relative.endswith(".json"):
            try:
                doc = json.loads(data)
            except ValueError as error:
                sys.exit(f"web-data.py: {path} is not valid JSON: {error}")
            strings_in(doc, chars)
            if package and relative.split("/")[2] == "scenes":
                titles.setdefault(package, menu_title(doc))
        if package:
            staged = os.path.join("games", relative[len("games/"):])
        else:
            staged = os.path.join("assets", relative)
        write_if_changed(os.path.join(out_dir, staged), data)
        kept.setdefault(package, set()).add(staged.replace(os.sep, "/"))
    # Files that left the asset folder (or the packing rule) leave the staged copies too.
    staged_all = set().union(*kept.values()) if kept else set()
    for top in ("assets", "games"):
        for relative, path in list(asset_files(os.path.join(out_dir, top))):
            if f"{top}/{relative}" not in staged_all:
                os.remove(path)
    return kept, chars, titles


def menu_title(scene):
    """The title a scene's MenuTitle gives the main menu, or None."""
    for entry in scene.get("objects", []) if isinstance(scene, dict) else []:
        for component in entry.get("components", []):
            if component.get("type") == "MenuTitle" and isinstance(component.get("fields", {}).get("title"), str):
                return component["fields"]["title"]
    return None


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
    kept, chars, titles = stage_assets(asset_dir, out_dir)
    games = sorted(name for name in kept if name)
    lines = "".join(f"{name} {titles.get(name) or name}\n" for name in games)
    write_if_changed(os.path.join(out_dir, "games.txt"), lines.encode())
    chars.update(chr(c) for c in range(0x20, 0x7F))
    chars.discard("\n")
    size = subset_font(font, chars, os.path.join(out_dir, "ui-font.ttf"))
    shared = len(kept.get("", ()))
    own = ", ".join(f"{name} {len(kept[name])}" for name in games) or "none"
    print(f"web-data.py: {shared} shared asset files, games' own: {own}; "
          f"font subset of {len(chars)} characters ({size} bytes)")


if __name__ == "__main__":
    main()
