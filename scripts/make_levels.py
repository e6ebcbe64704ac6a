#!/usr/bin/env python3
"""Writes the paint game's content: the ten level templates (assets/resources/level-N.json) with their
arenas (ArenaLook: colours per level, props placed from the templates arena/KIND), the thrower
templates (player/N, ai/N) and their materials (assets/materials/), with the shadow, splash and splat
materials of the throwers' look. Each level is described
here by a small picture of its floor (see GridFloor: '#' floor, 'o' hole, ' ' nothing), its two side
colours, its thrower indexes and its camera values; run this script after changing them.

The computer's thrower of each level is tuned by `kest-paint tune` (app/Tuner.h): its knobs (ai: the
thrower template, force: its strength, brush: its stamp's width, friction: how soon its blob stops
sliding) live in scripts/level_tuning.json, which `tune --apply` writes and this script reads. A level
whose knobs differ from its template's gets a thrower of its own, ai/(100 + N), as the simulator's
content overrides make one (src/games/paint/ContentOverrides.h)."""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")

# Side colours chosen to differ in lightness as well as hue, so they stay apart for colour-blind
# players; no red/green pair.
LEVELS = [
    dict(player=[0.05, 0.45, 0.95], ai=[1.0, 0.55, 0.0], ai_index=0, fov=44, xdist=-0.15, layout=[
        "##########",
        "#o########",
        "##########",
        "##########",
        "##########",
        "##########",
        "##########",
        "##########",
        "########o#",
        "##########"]),
    dict(player=[0.55, 0.2, 0.8], ai=[1.0, 0.85, 0.1], ai_index=1, fov=44, xdist=-0.15, layout=[
        "  ######  ",
        " ######## ",
        "##########",
        "o########o",
        "##########",
        "##########",
        "o########o",
        "##########",
        " ######## ",
        "  ######  "]),
    dict(player=[0.0, 0.65, 0.8], ai=[0.9, 0.2, 0.6], ai_index=1, fov=46, xdist=-0.1, layout=[
        "###########",
        "#o#######o#",
        "###########",
        "###########",
        "###########",
        "###########",
        "###########",
        "###########",
        "###########",
        "#o#######o#",
        "###########"]),
    dict(player=[0.15, 0.25, 0.75], ai=[0.95, 0.7, 0.1], ai_index=1, fov=44, xdist=-0.15, layout=[
        "####  ####",
        "####  ####",
        "##########",
        "#o######o#",
        "##########",
        "##########",
        "#o######o#",
        "##########",
        "####  ####",
        "####  ####"]),
    dict(player=[0.35, 0.7, 1.0], ai=[0.85, 0.3, 0.05], ai_index=1, fov=46, xdist=-0.2, layout=[
        "    ###    ",
        "  #######  ",
        " ######### ",
        " o#######o ",
        "###########",
        "###########",
        "###########",
        " o#######o ",
        " ######### ",
        "  #######  ",
        "    ###    "]),
    dict(player=[0.45, 0.3, 0.9], ai=[1.0, 0.75, 0.2], ai_index=2, fov=44, xdist=-0.15, layout=[
        "##########",
        "oo######oo",
        "oo######oo",
        "##########",
        "##########",
        "##########",
        "##########",
        "oo######oo",
        "oo######oo",
        "##########"]),
    dict(player=[0.1, 0.35, 0.85], ai=[1.0, 0.9, 0.3], ai_index=1, fov=46, xdist=-0.1, layout=[
        "   ##o##   ",
        "   #####   ",
        "   #####   ",
        "###########",
        "###########",
        "o#########o",
        "###########",
        "###########",
        "   #####   ",
        "   #####   ",
        "   ##o##   "]),
    dict(player=[0.0, 0.75, 0.85], ai=[0.95, 0.45, 0.0], ai_index=1, fov=44, xdist=-0.15, layout=[
        "##########",
        "#o######o#",
        "##########",
        "##########",
        "o########o",
        "o########o",
        "##########",
        "##########",
        "#o######o#",
        "##########"]),
    dict(player=[0.3, 0.15, 0.6], ai=[1.0, 0.65, 0.45], ai_index=4, fov=46, xdist=-0.2, layout=[
        " ######## ",
        "##########",
        "#o######o#",
        "##########",
        "o########o",
        "##########",
        "##########",
        "#o######o#",
        "##########",
        " ######## "]),
    dict(player=[0.2, 0.4, 1.0], ai=[1.0, 0.8, 0.0], ai_index=3, fov=48, xdist=-0.15, layout=[
        "############",
        "#o###oo###o#",
        "############",
        "############",
        "#o########o#",
        "############",
        "############",
        "#o########o#",
        "############",
        "############",
        "#o###oo###o#",
        "############"]),
]

CELL = 0.9

# The look of each level's arena (ArenaLook), by level: the floor's tint, the stage behind it (sky
# gradient from bottom to top) and the props' colours. The floors stay light and the stages mid-light
# so both side colours stand out on the floor, and dark or outlined text reads over either.
ARENAS = [
    dict(floor=[0.98, 0.96, 0.92], sky=([0.80, 0.94, 0.90], [0.42, 0.76, 0.74]), props=[[1.0, 0.82, 0.35], [0.98, 0.55, 0.45]]),
    dict(floor=[0.95, 0.96, 0.99], sky=([1.00, 0.87, 0.82], [0.95, 0.58, 0.62]), props=[[0.45, 0.75, 0.95], [1.0, 0.95, 0.85]]),
    dict(floor=[0.98, 0.96, 0.90], sky=([0.86, 0.86, 1.00], [0.58, 0.58, 0.90]), props=[[1.0, 0.80, 0.40], [0.55, 0.85, 0.75]]),
    dict(floor=[0.96, 0.97, 0.99], sky=([0.86, 0.97, 0.90], [0.52, 0.82, 0.66]), props=[[0.98, 0.60, 0.55], [0.95, 0.90, 0.60]]),
    dict(floor=[0.97, 0.97, 0.99], sky=([1.00, 0.92, 0.80], [0.94, 0.72, 0.52]), props=[[0.50, 0.75, 0.95], [0.70, 0.90, 0.60]]),
    dict(floor=[0.96, 0.97, 0.98], sky=([0.80, 0.95, 0.98], [0.42, 0.78, 0.88]), props=[[1.0, 0.70, 0.65], [0.95, 0.95, 0.75]]),
    dict(floor=[0.90, 0.92, 0.96], sky=([1.00, 0.86, 0.90], [0.88, 0.55, 0.70]), props=[[0.55, 0.80, 0.95], [0.70, 0.60, 0.90]]),
    dict(floor=[0.97, 0.95, 0.93], sky=([0.90, 0.86, 1.00], [0.68, 0.58, 0.90]), props=[[0.55, 0.90, 0.80], [1.0, 0.85, 0.50]]),
    dict(floor=[0.94, 0.96, 0.98], sky=([0.86, 0.95, 0.80], [0.50, 0.78, 0.55]), props=[[1.0, 0.80, 0.50], [0.75, 0.65, 0.95]]),
    dict(floor=[0.96, 0.95, 0.99], sky=([1.00, 0.92, 0.72], [0.98, 0.68, 0.40]), props=[[0.55, 0.70, 1.0], [1.0, 0.95, 0.80]]),
]
# Where the stage lies below the floor, and the props standing on it: lathe profiles (radius, height)
# of AccessoryMesh, placed in front of the arena (the bottom of the screen) and behind it.
STAGE_Y = -1.6
PROP_SHAPES = {
    "pot": [[0.0, 0.0], [0.42, 0.0], [0.45, 0.62], [0.5, 0.66], [0.5, 0.72], [0.0, 0.72]],
    "ball": [[0.0, 0.0]] + [[round(0.5 * math.sin(a / 8 * 3.14159), 3),
                              round(0.5 - 0.5 * math.cos(a / 8 * 3.14159), 3)] for a in range(1, 9)],
    "cone": [[0.0, 0.0], [0.55, 0.0], [0.55, 0.1], [0.0, 1.5]],
    "pillar": [[0.0, 0.0], [0.5, 0.0], [0.5, 0.15], [0.38, 0.2], [0.38, 1.6], [0.5, 1.65], [0.5, 1.8], [0.0, 1.8]],
}

# The computer's throwers, "ai/0" to "ai/4", weakest first: throw strength (forceDuplicator), brush
# width (textures/brush-N) and the blob's friction. A wider brush paints more of the floor with every
# slide.
AI_THROWERS = [(1.0, 44, 0.4), (1.1, 52, 0.4), (1.15, 56, 0.4), (1.175, 52, 0.4), (1.15, 60, 0.4)]
# A level's own tuned thrower is "ai/" + (OWN_THROWER_BASE + level number).
OWN_THROWER_BASE = 100
TUNING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "level_tuning.json")


def tuned_throwers():
    """Per level number: (template index, (force, brush, friction)) after the tuning file's knobs."""
    tuning = {}
    if os.path.exists(TUNING):
        with open(TUNING) as f:
            tuning = json.load(f)["levels"]
    out = {}
    for n, d in enumerate(LEVELS, start=1):
        knobs = {k: v for k, v in tuning.get(str(n), {}).items() if not k.startswith("_")}
        index = knobs.get("ai", d["ai_index"])
        force, brush, friction = AI_THROWERS[index]
        # Knobs are written with six decimals at most, so a value read back from a float compares equal.
        thrower = (round(knobs.get("force", force), 6), knobs.get("brush", brush),
                   round(knobs.get("friction", friction), 6))
        out[n] = (index, thrower)
    return out


def cell_centre(layout, col, row):
    cols = max(len(r) for r in layout)
    return (-cols * CELL / 2 + (col + 0.5) * CELL, len(layout) * CELL / 2 - (row + 0.5) * CELL)


def spawn(layout, near):
    """The floor cell nearest the middle of the near (or far) half whose four neighbours are floor too, so a
    blob never starts over a hole or an edge."""
    cols = max(len(r) for r in layout)
    rows = len(layout)
    at = lambda c, r: layout[r][c] if 0 <= r < rows and 0 <= c < len(layout[r]) else " "
    ideal = (0.0, (-1 if near else 1) * rows * CELL / 4)
    best = None
    for r in range(rows):
        for c in range(cols):
            if any(at(c + dc, r + dr) != "#" for dc, dr in ((0, 0), (1, 0), (-1, 0), (0, 1), (0, -1))):
                continue
            x, z = cell_centre(layout, c, r)
            if (z < 0) != near:
                continue
            d = (x - ideal[0]) ** 2 + (z - ideal[1]) ** 2
            if best is None or d < best[0]:
                best = (d, x, z)
    assert best, "no safe spawn cell in %s" % layout
    return [round(best[1], 3), 0.6, round(best[2], 3)]


def level(n, d, ai_index):
    return {"type": "ObjectTemplate", "root": {
        "name": "Level %d" % n,
        "components": [{"type": "Level", "fields": {
            "AIIndex": ai_index, "playerIndex": 0,
            "AIColor": d["ai"] + [1], "playerColor": d["player"] + [1],
            "playerSpawnPosition": {"ref": "Spawns/Player"},
            "aiSpawnPosition": {"ref": "Spawns/AI"},
            "cameraFOV": d["fov"], "cameraXDistance": d["xdist"]}}],
        "children": [
            {"name": "Throwers"},
            {"name": "Floor", "layer": 3, "components": [
                {"type": "GridFloor", "fields": {"layout": d["layout"], "cellSize": CELL,
                                                 "holeMaterial": {"resource": "materials/hole-pit"}}},
                {"type": "MeshRenderer", "fields": {"sharedMaterials": [{"resource": "materials/paint-floor"}]}},
                {"type": "PaintArea"}]},
            {"name": "Spawns", "children": [
                {"name": "Player", "position": spawn(d["layout"], True)},
                {"name": "AI", "position": spawn(d["layout"], False)}]},
            arena(d, ARENAS[n - 1])]}}


def lighten(c, k):
    return [round(x + (1 - x) * k, 3) for x in c]


def darken(c, k):
    return [round(x * (1 - k), 3) for x in c]


def props(layout):
    """Props around the arena: a row of paint pots and balls in front (the screen's lower part, left
    empty by the floor), pillars and cones behind; the same plan for every level, kept clear of the
    floor's edges by its size."""
    cols = max(len(r) for r in layout)
    rows = len(layout)
    near = -rows * CELL / 2 - 1.3
    far = rows * CELL / 2 + 3.0
    half = cols * CELL / 2
    plan = [("pot", -2.4, near, 0.8), ("ball", -0.8, near - 0.5, 0.65), ("pot", 0.9, near - 0.2, 0.65),
            ("ball", 2.5, near, 0.85), ("cone", -half - 0.6, far, 1.3), ("pillar", -half - 0.2, far + 3.0, 1.0),
            ("cone", half + 0.7, far + 1.0, 1.5), ("pillar", half + 0.1, far + 3.4, 1.1)]
    return [{"template": "arena/" + kind, "name": "%s %d" % (kind.capitalize(), i),
             "position": [round(x, 3), STAGE_Y, round(z, 3)], "scale": [k, k, k]}
            for i, (kind, x, z, k) in enumerate(plan)]


def prop(kind):
    """A prop's template: its lathe mesh, drawn with the prop material (ArenaLook recolours it)."""
    return {"type": "ObjectTemplate", "root": {"name": kind.capitalize(), "components": [
        {"type": "AccessoryMesh", "fields": {"profile": PROP_SHAPES[kind], "segments": 20}},
        {"type": "MeshRenderer", "fields": {"sharedMaterials": [{"resource": "materials/arena-prop"}]}}]}}


def arena(d, look):
    bottom, top = look["sky"]
    wall = darken(top, 0.25)
    return {"name": "Arena", "components": [{"type": "ArenaLook", "fields": {
        "floor": {"ref": "Floor", "component": "GridFloor"},
        "floorColor": look["floor"] + [1], "edgeColor": lighten(look["floor"], 0.6) + [1],
        "wallColor": wall + [1], "wallShadeColor": darken(wall, 0.35) + [1],
        "shadowColor": darken(top, 0.7) + [0.4], "shadowOffset": [0.35, STAGE_Y, -0.45], "thickness": 0.8,
        "pitColor": [0.42, 0.42, 0.52, 1], "skyTop": top + [1], "skyBottom": bottom + [1], "skyGlow": [1, 1, 1, 0.35],
        "propColors": [c + [1] for c in look["props"] + [lighten(wall, 0.3)]]}}],
        "children": [{"name": "Props", "children": props(d["layout"])}]}


def blob(controller, material, extra_children, brush="textures/brush", friction=0.4):
    return {"name": "Blob", "components": [
        {"type": "SoftBody", "fields": {"nodeCount": 128, "radii": [0.4, 0.4, 0.4], "totalMass": 1,
                                        "pressure": 5, "poseMatching": 0.2, "friction": friction}},
        controller,
        {"type": "Painter", "fields": {"brushTexture": {"resource": brush}}},
        {"type": "MeshRenderer", "fields": {"sharedMaterials": [{"resource": material}]}},
        {"type": "SoftBodySkin"},
        {"type": "ParticleEffect", "fields": {"startLifetime": [0.3, 0.6], "startSpeed": [0.5, 1.5],
                                              "startSize": [0.05, 0.12], "emissionRate": 12,
                                              "gravityModifier": 0.5, "simulationSpace": "World",
                                              "shape": "Sphere", "shapeRadius": 0.3, "maxParticles": 40}}]
        + extra_children[0], "children": extra_children[1]}


def player(max_input, duplicator):
    controller = {"type": "PlayerControllerSoftbody",
                  "fields": {"maxInputForce": max_input, "forceDuplicator": duplicator}}
    # The thrower's aim line runs with the finger (thin); the guide's bar shows how hard the pull
    # throws (thick), up to the thrower's limit.
    line = [{"type": "LineRenderer", "fields": {"startWidth": 0.07, "endWidth": 0.04,
                                                "startColor": [0, 1, 0, 1], "endColor": [0, 1, 0, 1]}},
            {"type": "AimGuide", "fields": {"line": {"ref": "Blob/AimStrength"}}}]
    strength = {"name": "AimStrength", "components": [
        {"type": "LineRenderer", "fields": {"startWidth": 0.34, "endWidth": 0.16,
                                            "startColor": [0, 1, 0, 1], "endColor": [0, 1, 0, 1]}}]}
    label = [{"name": "You", "components": [
        # Pivot at the bottom: the text stands above the point the controller places, clear of the blob.
        {"type": "RectTransform", "fields": {"sizeDelta": [1.4, 0.5], "pivot": [0.5, 0]}},
        # A label outside every canvas is drawn in the world, in its own units: the outline's offset
        # is a fraction of the 0.42 font size, not UI pixels.
        {"type": "Text", "fields": {"text": "you", "fontSize": 0.42, "raycastTarget": False,
                                    "effect": "Outline", "effectColor": [0.1, 0.1, 0.2, 1],
                                    "effectDistance": [0.035, -0.035]}}]}]
    # The player's blob wears what the shop says it wears (skins, patterns, hats).
    worn = [{"type": "WornItems"}]
    return {"type": "ObjectTemplate", "root": {"name": "Player",
                                               "children": [blob(controller, "materials/blob-player", (line + worn, label + [strength]))]}}


def ai(duplicator, brush, friction):
    controller = {"type": "AIController", "fields": {"forceDuplicator": duplicator}}
    return {"type": "ObjectTemplate", "root": {"name": "AI", "children": [
        blob(controller, "materials/blob-ai", ([], []), "textures/brush-%d" % brush, friction)]}}


def write(relative, doc):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def main():
    throwers = tuned_throwers()
    own = set()
    for i, d in enumerate(LEVELS, start=1):
        index, thrower = throwers[i]
        if thrower != AI_THROWERS[index]:
            index = OWN_THROWER_BASE + i
            own.add(index)
            write("resources/ai/%d.json" % index, ai(*thrower))
        write("resources/level-%d.json" % i, level(i, d, index))
    # Own throwers of levels that no longer need one.
    folder = os.path.join(ROOT, "resources", "ai")
    for name in os.listdir(folder):
        stem = name[:-5] if name.endswith(".json") else ""
        if stem.isdigit() and int(stem) >= OWN_THROWER_BASE and int(stem) not in own:
            os.remove(os.path.join(folder, name))
    write("resources/player/0.json", player(4.5, 2.0))
    # The computer grows stronger through the ten levels.
    for index, thrower in enumerate(AI_THROWERS):
        write("resources/ai/%d.json" % index, ai(*thrower))
    write("materials/paint-floor.json", {"shader": "PaintSurface"})
    # The inside of each hole: dark, lit so its walls and bottom shade apart.
    write("materials/hole-pit.json", {"shader": "Lit", "color": [0.16, 0.17, 0.26, 1]})
    # The arena's props, placed by every level; ArenaLook draws them in the level's colours.
    write("materials/arena-prop.json", {"shader": "Lit"})
    for kind in PROP_SHAPES:
        write("resources/arena/%s.json" % kind, prop(kind))
    write("materials/blob-player.json", {"shader": "Lit", "color": [0.95, 0.95, 0.97, 1]})
    write("materials/blob-ai.json", {"shader": "Lit", "color": [0.3, 0.3, 0.33, 1]})
    # The look every thrower gets in code (ThrowerLook): its floor shadow and its landing splash.
    write("materials/blob-shadow.json", {"shader": "Unlit", "color": [0.08, 0.08, 0.18, 0.45],
                                         "textures": {"_MainTex": "textures/blob-shadow"}})
    write("materials/blob-splash.json", {"shader": "Particles", "textures": {"_MainTex": "textures/brush"}})
    # The splat a hard landing leaves for a moment (textures/splat from make_splat.py); see-through, so
    # it is drawn over the floor.
    write("materials/blob-splat.json", {"shader": "Unlit", "color": [1, 1, 1, 0.95],
                                        "textures": {"_MainTex": "textures/splat"}})


if __name__ == "__main__":
    main()
