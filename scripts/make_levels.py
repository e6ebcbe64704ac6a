#!/usr/bin/env python3
"""Writes the paint game's content: the ten level templates (assets/resources/level-N.json), the
thrower templates (player/N, ai/N) and their materials (assets/materials/), with the shadow and splash
materials of the throwers' look. Each level is described
here by a small picture of its floor (see GridFloor: '#' floor, 'o' hole, ' ' nothing), its two side
colours, its thrower indexes and its camera values; run this script after changing them."""
import json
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
    dict(player=[0.55, 0.2, 0.8], ai=[1.0, 0.85, 0.1], ai_index=0, fov=44, xdist=-0.15, layout=[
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
    dict(player=[0.0, 0.65, 0.8], ai=[0.9, 0.2, 0.6], ai_index=0, fov=46, xdist=-0.1, layout=[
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
    dict(player=[0.45, 0.3, 0.9], ai=[1.0, 0.75, 0.2], ai_index=1, fov=44, xdist=-0.15, layout=[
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
    dict(player=[0.0, 0.75, 0.85], ai=[0.95, 0.45, 0.0], ai_index=3, fov=44, xdist=-0.15, layout=[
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
    dict(player=[0.2, 0.4, 1.0], ai=[1.0, 0.8, 0.0], ai_index=2, fov=48, xdist=-0.15, layout=[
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

# The computer's throwers, "ai/0" to "ai/4", weakest first: throw strength (forceDuplicator) and
# brush. A wider brush paints more of the floor with every slide.
AI_THROWERS = [(1.0, "textures/brush-44"), (1.1, "textures/brush-52"), (1.2, "textures/brush-56"),
               (1.2, "textures/brush-60"), (1.2, "textures/brush-68")]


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


def level(n, d):
    return {"type": "ObjectTemplate", "root": {
        "name": "Level %d" % n,
        "components": [{"type": "Level", "fields": {
            "AIIndex": d["ai_index"], "playerIndex": 0,
            "AIColor": d["ai"] + [1], "playerColor": d["player"] + [1],
            "playerSpawnPosition": {"ref": "Spawns/Player"},
            "aiSpawnPosition": {"ref": "Spawns/AI"},
            "cameraFOV": d["fov"], "cameraXDistance": d["xdist"]}}],
        "children": [
            {"name": "Throwers"},
            {"name": "Floor", "layer": 3, "components": [
                {"type": "GridFloor", "fields": {"layout": d["layout"], "cellSize": CELL}},
                {"type": "MeshRenderer", "fields": {"sharedMaterials": [{"resource": "materials/paint-floor"}]}},
                {"type": "PaintArea"}]},
            {"name": "Spawns", "children": [
                {"name": "Player", "position": spawn(d["layout"], True)},
                {"name": "AI", "position": spawn(d["layout"], False)}]}]}}


def blob(controller, material, extra_children, brush="textures/brush"):
    return {"name": "Blob", "components": [
        {"type": "SoftBody", "fields": {"nodeCount": 128, "radii": [0.4, 0.4, 0.4], "totalMass": 1,
                                        "pressure": 5, "poseMatching": 0.2, "friction": 0.4}},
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
    line = [{"type": "LineRenderer", "fields": {"startWidth": 0.08, "endWidth": 0.02,
                                                "startColor": [0, 1, 0, 1], "endColor": [0, 1, 0, 1]}}]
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
                                               "children": [blob(controller, "materials/blob-player", (line + worn, label))]}}


def ai(duplicator, brush):
    controller = {"type": "AIController", "fields": {"forceDuplicator": duplicator}}
    return {"type": "ObjectTemplate", "root": {"name": "AI",
                                               "children": [blob(controller, "materials/blob-ai", ([], []), brush)]}}


def write(relative, doc):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def main():
    for i, d in enumerate(LEVELS, start=1):
        write("resources/level-%d.json" % i, level(i, d))
    write("resources/player/0.json", player(3.0, 1.1))
    # The computer grows stronger through the ten levels.
    for index, (duplicator, brush) in enumerate(AI_THROWERS):
        write("resources/ai/%d.json" % index, ai(duplicator, brush))
    write("materials/paint-floor.json", {"shader": "PaintSurface"})
    write("materials/blob-player.json", {"shader": "Lit", "color": [0.95, 0.95, 0.97, 1]})
    write("materials/blob-ai.json", {"shader": "Lit", "color": [0.3, 0.3, 0.33, 1]})
    # The look every thrower gets in code (ThrowerLook): its floor shadow and its landing splash.
    write("materials/blob-shadow.json", {"shader": "Unlit", "color": [0.08, 0.08, 0.18, 0.45],
                                         "textures": {"_MainTex": "textures/blob-shadow"}})
    write("materials/blob-splash.json", {"shader": "Particles", "textures": {"_MainTex": "textures/brush"}})


if __name__ == "__main__":
    main()
