#!/usr/bin/env python3
"""Writes the shop's catalogue: the item assets (assets/resources/shop/), the skin and hat materials
(assets/materials/skins, assets/materials/hats), the pattern textures painted on the blob
(assets/textures/patterns/), the hat models as object templates and the "Default Shop Config" that
lists them in three tabs: blob skins (material items), hats (object items placed on the blob) and
patterns (texture items, sold by random unlock). Icons are drawn by make_icons.py.

Prices follow the coins a won level grants (50 to 149): a first skin or hat after two or three won
levels, the dearest after about fifteen. Deterministic; run from anywhere.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_icons import png_bytes  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")

# name, id, price, colour (the default first)
SKINS = [
    ("ClassicSkin", "skin_classic", 0, [0.95, 0.95, 0.97, 1]),
    ("CherrySkin", "skin_cherry", 200, [0.9, 0.22, 0.27, 1]),
    ("LimeSkin", "skin_lime", 250, [0.5, 0.73, 0.09, 1]),
    ("OceanSkin", "skin_ocean", 400, [0.0, 0.47, 0.71, 1]),
    ("SunsetSkin", "skin_sunset", 600, [0.97, 0.5, 0.0, 1]),
    ("GrapeSkin", "skin_grape", 900, [0.48, 0.17, 0.75, 1]),
    ("GalaxySkin", "skin_galaxy", 1400, [0.14, 0.0, 0.27, 1]),
]

# name, id, price, style; the patterns multiply the skin's colour, so marks are dark or saturated
PATTERNS = [
    ("PlainPattern", "pattern_plain", 0, None),
    ("DotsPattern", "pattern_dots", 200, "dots"),
    ("StripesPattern", "pattern_stripes", 300, "stripes"),
    ("BubblesPattern", "pattern_bubbles", 400, "bubbles"),
    ("SparklePattern", "pattern_sparkle", 500, "sparkle"),
    ("GlitterPattern", "pattern_glitter", 700, "glitter"),
    ("RainbowPattern", "pattern_rainbow", 900, "rainbow"),
]

# name, id, price, parts [(material, profile of (radius, height) points, offset y)], position
HAT_MATERIALS = {"red": [0.94, 0.28, 0.44, 1], "gold": [1.0, 0.82, 0.4, 1], "black": [0.17, 0.18, 0.26, 1],
                 "blue": [0.07, 0.54, 0.7, 1], "white": [0.93, 0.95, 0.96, 1], "purple": [0.35, 0.09, 0.6, 1]}


def sphere_profile(r, steps=8):
    return [[r * math.sin(math.pi * k / steps), r - r * math.cos(math.pi * k / steps)] for k in range(steps + 1)][::-1][::-1]


HATS = [
    ("PartyHat", "hat_party", 300, [("red", [[0.2, 0], [0.0, 0.45]], 0), ("gold", sphere_profile(0.05), 0.43)]),
    ("BeanieHat", "hat_beanie", 400, [("blue", [[0.3, 0], [0.3, 0.06], [0.27, 0.14], [0.2, 0.21], [0.1, 0.25], [0, 0.26]], 0),
                                      ("white", sphere_profile(0.07), 0.23)]),
    ("TopHat", "hat_top", 550, [("black", [[0.36, 0], [0.2, 0], [0.2, 0.34], [0, 0.34]], 0),
                                ("red", [[0.205, 0.04], [0.205, 0.1]], 0)]),
    ("WizardHat", "hat_wizard", 800, [("purple", [[0.38, 0], [0.22, 0], [0.0, 0.6]], 0)]),
    ("CrownHat", "hat_crown", 1200, [("gold", [[0.22, 0], [0.22, 0.16], [0.24, 0.2], [0.0, 0.2]], 0)]),
]
HAT_POSITION = [0, 0.36, 0]


def write_json(relative, doc):
    path = os.path.join(ASSETS, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def item(kind, item_id, price, icon, fields):
    base = {"m_ID": item_id, "m_Price": price, "m_Icon": {"resource": "sprites/icons/" + icon}}
    base.update(fields)
    return {"type": kind, "fields": base}


def pattern_pixel(style, u, v):
    """The pattern's colour at (u around, v up), RGBA 0..1; white leaves the skin's colour."""
    white, ink = (1, 1, 1, 1), (0.17, 0.18, 0.26, 1)
    if style == "dots":
        cu, cv = (u * 8) % 1 - 0.5, (v * 4 + (0.5 if int(u * 8) % 2 else 0)) % 1 - 0.5
        return ink if cu * cu + cv * cv < 0.09 else white
    if style == "stripes":
        return ink if int((u * 12 + v * 4)) % 2 == 0 else white
    if style == "bubbles":
        cu, cv = (u * 6) % 1 - 0.5, (v * 3) % 1 - 0.5
        d = math.hypot(cu, cv)
        return (0.55, 0.79, 0.9, 1) if 0.25 < d < 0.36 else white
    if style == "sparkle" or style == "glitter":
        count = 6 if style == "sparkle" else 16
        cu, cv = (u * count) % 1 - 0.5, (v * count / 2 + 0.3 * int(u * count)) % 1 - 0.5
        hues = [(1.0, 0.82, 0.4, 1), (0.95, 0.36, 0.71, 1), (0.0, 0.96, 0.83, 1)]
        colour = hues[0] if style == "sparkle" else hues[int(u * count) % 3]
        return colour if abs(cu) + abs(cv) < 0.22 else white
    if style == "rainbow":
        hues = [(0.94, 0.28, 0.44, 1), (0.97, 0.55, 0.42, 1), (1.0, 0.82, 0.4, 1), (0.02, 0.84, 0.63, 1),
                (0.07, 0.54, 0.7, 1), (0.61, 0.36, 0.9, 1)]
        return hues[min(5, int(v * 6))]
    return white


def write_pattern(name, style, width=128, height=64):
    rows = []
    for py in range(height):
        row = []
        v = 1 - (py + 0.5) / height  # the PNG's first row is the top of the blob
        for px in range(width):
            r, g, b, a = pattern_pixel(style, (px + 0.5) / width, v)
            row += [round(r * 255), round(g * 255), round(b * 255), round(a * 255)]
        rows.append(row)
    path = os.path.join(ASSETS, "textures", "patterns", name + ".png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png_bytes(width, height, rows))


def main():
    tabs = []
    skin_items = []
    for name, item_id, price, colour in SKINS:
        write_json("materials/skins/%s.json" % name, {"shader": "Lit", "color": colour})
        write_json("resources/shop/skins/%s.json" % name, item("CustomizationMaterial", item_id, price, item_id, {
            "m_materials": [{"Material": {"heldObject": {"resource": "materials/skins/" + name}}, "MaterialIndex": 0}]}))
        skin_items.append("shop/skins/" + name)
    tabs.append(("BlobSkin", 0, 1, "tab_skins", skin_items))

    for colour, rgba in HAT_MATERIALS.items():
        write_json("materials/hats/%s.json" % colour, {"shader": "Lit", "color": rgba})
    hat_items = ["shop/hats/NoHat"]
    write_json("resources/shop/hats/NoHat.json", item("CustomizationItem", "hat_none", 0, "hat_none", {}))
    for name, item_id, price, parts in HATS:
        children = []
        for k, (colour, profile, y) in enumerate(parts):
            children.append({"name": "Part%d" % k, "position": [0, y, 0], "components": [
                {"type": "AccessoryMesh", "fields": {"profile": profile, "segments": 28}},
                {"type": "MeshRenderer", "fields": {"sharedMaterials": [{"resource": "materials/hats/" + colour}]}}]})
        write_json("resources/shop/hat-models/%s.json" % name,
                   {"type": "ObjectTemplate", "root": {"name": name, "children": children}})
        write_json("resources/shop/hats/%s.json" % name, item("CustomizationSceneObject", item_id, price, item_id, {
            "m_template": {"heldObject": {"resource": "shop/hat-models/" + name}},
            "m_position": HAT_POSITION, "m_rotation": [0, 0, 0], "m_scale": [1.25, 1.25, 1.25]}))
        hat_items.append("shop/hats/" + name)
    tabs.append(("Hat", 0, 1, "tab_hats", hat_items))

    # The blob's skins use the Lit shader, which draws its "_BaseMap"; the material files also carry a
    # "_MainTex" slot, so the pattern names the Lit slot first.
    pattern_items = []
    for name, item_id, price, style in PATTERNS:
        write_pattern(item_id, style)
        write_json("resources/shop/patterns/%s.json" % name, item("CustomizationTexture", item_id, price, item_id, {
            "m_textures": [{"Texture": {"resourcesPath": "textures/patterns/" + item_id}, "MaterialIndex": 0,
                            "MaterialProperty": "_BaseMap", "MaterialFallbackProperty": "_MainTex"}]}))
        pattern_items.append("shop/patterns/" + name)
    tabs.append(("Pattern", 250, 1.3, "tab_patterns", pattern_items))

    config = {
        "m_tabs": [{"Category": category, "RandomUnlockPrice": random_price, "RandomUnlockPriceMultiplier": multiplier,
                    "Icon": {"resource": "sprites/icons/" + icon}, "DefaultItem": {"resource": items[0]},
                    "Items": [{"resource": i} for i in items[1:]]}
                   for category, random_price, multiplier, icon, items in tabs],
        "m_shopItemWidth": 200,
        "m_ranks": [{"Name": n, "Icon": {"resource": "sprites/icons/" + icon}, "ProgressToNext": 3}
                    for n, icon in [("Doodler", "rank_doodler"), ("Painter", "rank_painter"),
                                    ("Artist", "rank_artist"), ("Master", "rank_master")]],
        "freeUnlockIntervals": [4, 8, 12],
        "m_autoSaveFreeUnlockProgress": True,
        "m_shopScene": "",
        "m_videoAdForCoinsAmountRemoteKey": "shop_reward",
        "m_videoAdForCoinsDefaultAmount": 500,
    }
    write_json("resources/Default Shop Config.json", {"type": "ShopConfiguration", "fields": config})


if __name__ == "__main__":
    main()
