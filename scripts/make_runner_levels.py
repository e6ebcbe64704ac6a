#!/usr/bin/env python3
"""Writes the runner game's three level templates (assets/games/runner/resources/runner/level-N.json)
from the short descriptions below, and the materials they use (assets/games/runner/materials/runner-*.json). Each level is
a straight track: the runner starts in the middle, hazards sit in lanes the player must steer out of,
gates change the crowd, coins line the lanes, one speed power-up, one target to shoot, a blinking
swinging sign and the finish line.

The look is a sunny country road: a sand-coloured track with lane lines and coral kerbs on a meadow,
trees along both sides, traffic cones for hazards, gates on the road with a standing sign that shows
their operation ("+5", "3x": green for a gain, red for a loss, white on the colour with a dark
outline), and a finish arch with its banner. Props are lathe meshes (AccessoryMesh profiles) and flat
strips, so no mesh file is needed.

How the levels teach: the first opens with a line of coins in the left lane while the tutorial says
how to steer, and its first hazard comes only after them; the later levels open with coins too, and
no level but the first puts a hazard straight ahead of the start.

Lanes are x = -2 (left edge), 0 (middle, the start), +2 (right edge); z grows along the track.
Run from the repository root: python3 scripts/make_runner_levels.py
"""
import json
import pathlib

LEVELS = [
    # hazards (x, z), gates (x, z, operation, value), coins (x, z), boost (x, z), target z, length
    # 1: coins to the left first (steer to take them), the first hazard at 20 m, then a +5 gate on the
    # left, a hazard there that sends the runner right, onto the 3x gate.
    dict(hazards=[(0, 20), (-2, 34)], gates=[(-2, 26, "Add", 5), (2, 42, "Multiply", 3)],
         coins=[(-2, 5), (-2, 7), (-2, 9), (-2, 11), (-2, 29), (2, 38), (2, 46)], boost=(-2, 16), target=28,
         length=52),
    # 2: coins to the right; the first hazard sits in the left lane (never straight ahead), then one in
    # the middle for who has not steered yet.
    dict(hazards=[(-2, 14), (0, 26), (-2, 42)], gates=[(2, 20, "Multiply", 2), (2, 34, "Subtract", 1),
                                                        (2, 48, "Add", 4)],
         coins=[(2, 6), (2, 8), (2, 10), (-2, 30), (-2, 36), (2, 52), (2, 54)], boost=(-2, 24), target=36,
         length=60),
    # 3: coins to the left, the first hazard on the right, then the middle closes.
    dict(hazards=[(2, 16), (0, 24), (-2, 38), (2, 52)], gates=[(-2, 20, "Add", 3), (2, 32, "Multiply", 2),
                                                                (-2, 46, "Divide", 2), (-2, 58, "Add", 6)],
         coins=[(-2, 6), (-2, 8), (-2, 10), (2, 30), (2, 34), (-2, 44), (-2, 56)], boost=(-2, 28), target=44,
         length=68),
]

# The materials the levels use: plain lit colours.
MATERIALS = {
    "track": [0.96, 0.87, 0.70, 1], "lane": [0.86, 0.73, 0.52, 1], "kerb": [0.96, 0.47, 0.36, 1],
    "grass": [0.50, 0.78, 0.38, 1], "trunk": [0.55, 0.36, 0.22, 1], "leaves": [0.24, 0.62, 0.32, 1],
    "leaves-light": [0.42, 0.72, 0.30, 1], "runner": [0.15, 0.45, 0.95, 1], "coin": [1.0, 0.82, 0.1, 1],
    "hazard": [0.98, 0.42, 0.12, 1], "hazard-band": [0.98, 0.97, 0.94, 1], "gate": [0.3, 0.8, 0.5, 1],
    "gate-loss": [0.92, 0.36, 0.32, 1], "sign": [0.16, 0.62, 0.38, 1], "sign-loss": [0.82, 0.24, 0.22, 1],
    "boost": [0.2, 0.9, 0.95, 1], "target": [0.6, 0.3, 0.8, 1], "post": [0.97, 0.97, 0.97, 1],
    "banner": [0.16, 0.3, 0.62, 1],
}

# Lathe profiles, (radius, height) from the bottom up.
CONE = [(0.55, 0.0), (0.5, 0.08), (0.12, 1.1), (0.0, 1.12)]
CONE_BAND = [(0.36, 0.42), (0.29, 0.62)]
TRUNK = [(0.22, 0.0), (0.18, 1.2)]
CROWN = [(0.0, 0.9), (1.3, 1.2), (1.45, 1.9), (1.2, 2.7), (0.7, 3.3), (0.0, 3.5)]
POST = [(0.18, 0.0), (0.18, 3.4), (0.0, 3.45)]

PLAYER_LAYER = 0
TARGET_LAYER = 8


def mat(name):
    return [{"resource": "materials/runner-" + name}]


def ball(name, x, z, material, radius=0.5, y=0.5, extra=None, trigger=True):
    comps = [
        {"type": "MeshFilter"},
        {"type": "RunnerShape", "fields": {"kind": "Ball", "size": [radius * 2] * 3}},
        {"type": "MeshRenderer", "fields": {"sharedMaterials": mat(material)}},
        {"type": "SphereCollider", "fields": {"isTrigger": trigger, "radius": radius}},
    ]
    return {"name": name, "position": [x, y, z], "components": comps + (extra or [])}


def lathe(name, profile, material, position=(0, 0, 0), segments=16):
    return {"name": name, "position": list(position), "components": [
        {"type": "AccessoryMesh", "fields": {"profile": [list(p) for p in profile], "segments": segments}},
        {"type": "MeshRenderer", "fields": {"sharedMaterials": mat(material)}},
    ]}


def strip(name, x, y, z, width, depth, material, rotation=None):
    node = {"name": name, "position": [x, y, z], "components": [
        {"type": "MeshFilter"},
        {"type": "RunnerShape", "fields": {"kind": "Plane", "size": [width, 1, depth]}},
        {"type": "MeshRenderer", "fields": {"sharedMaterials": mat(material)}},
    ]}
    if rotation:
        node["rotation"] = rotation
    return node


# The runner's HUD pills: the template's pill colour, nearly opaque, because the finish arch and the
# signs ahead pass behind the top of the picture and their texts must not show through a label.
PILL = [0.1, 0.1, 0.25, 0.85]


def world_label(name, value, position, width, height, size, color, outline):
    """A label standing in the scene, facing the camera that follows the runner."""
    return {"name": name, "position": list(position), "components": [
        {"type": "RectTransform", "fields": {"sizeDelta": [width, height]}},
        {"type": "Text", "fields": {"text": value, "fontSize": size, "color": color, "alignment": "MiddleCenter",
                                    "effect": "Outline", "effectColor": outline,
                                    "effectDistance": [size * 0.06, -size * 0.06], "raycastTarget": False}},
    ]}


def gate_label(op, value):
    """The gate's text as the kit's Multiplier writes it."""
    return {"Add": "+{0}", "Subtract": "-{0}", "Multiply": "{0}x", "Divide": "%{0}"}[op].format(value)


def gate_is_loss(op, value):
    return op in ("Subtract", "Divide") and value != 0 and not (op == "Divide" and value == 1)


def scenery(length):
    """The meadow, the track's lines and kerbs, trees along both sides and the finish arch."""
    middle = length / 2 - 4
    out = [strip("Meadow", 0, -0.03, middle + 10, 60, length + 60, "grass")]
    for side in (-1, 1):
        out.append(strip(f"Lane Line {'L' if side < 0 else 'R'}", side * 1.0, 0.01, middle, 0.12, length + 8, "lane"))
        out.append(strip(f"Kerb {'L' if side < 0 else 'R'}", side * 3.15, 0.02, middle, 0.3, length + 8, "kerb"))
    k = 0
    for z in range(-2, length + 14, 9):
        for side in (-1, 1):
            # Staggered, two rows deep, each a little different in size.
            x = side * (5.0 + 2.5 * ((k + (side > 0)) % 2))
            zz = z + (4 if side > 0 else 0)
            scale = 0.8 + 0.15 * (k % 3)
            tree = {"name": f"Tree {k + 1}", "position": [x, 0, zz], "scale": [scale] * 3, "children": [
                lathe("Trunk", TRUNK, "trunk", segments=8),
                lathe("Crown", CROWN, "leaves" if k % 2 == 0 else "leaves-light", segments=12)]}
            out.append(tree)
            k += 1
    finish = {"name": "Finish Arch", "position": [0, 0, length], "children": [
        lathe("Post L", POST, "post", (-3.4, 0, 0), 10), lathe("Post R", POST, "post", (3.4, 0, 0), 10),
        strip("Banner", 0, 2.9, 0, 7.2, 1.0, "banner", rotation=[-90, 0, 0]),
        world_label("Label", "FINISH", (0, 2.9, -0.02), 7, 1, 0.75, [1, 1, 1, 1], [0.05, 0.08, 0.2, 1]),
    ]}
    out.append(finish)
    return out


def text(name, value, anchor_y, size=60, extra=None, active=True):
    node = {"name": name, "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0.5, anchor_y], "anchorMax": [0.5, anchor_y],
                                             "sizeDelta": [900, 110]}},
        {"type": "Text", "fields": {"text": value, "fontSize": size, "color": [1, 1, 1, 1],
                                    "alignment": "MiddleCenter", "effect": "Outline",
                                    "raycastTarget": False}},
    ] + (extra or [])}
    if not active:
        node["active"] = False
    return node


def pill(name, value, position, size, font_size):
    """A label on the HUD's dark pill, anchored to the top left; its text is the child "Label"."""
    return {"name": name, "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                                             "anchoredPosition": list(position), "sizeDelta": list(size)}}],
        "children": [
            {"name": "Background", "components": [
                {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
                {"type": "Image", "fields": {"color": PILL, "sprite": {"resource": "sprites/ui/pill"},
                                             "raycastTarget": False}}]},
            {"name": "Label", "components": [
                {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
                {"type": "Text", "fields": {"text": value, "fontSize": font_size, "color": [1, 1, 1, 1],
                                            "alignment": "MiddleCenter", "effect": "Outline",
                                            "raycastTarget": False}}]},
        ]}


def level(n, d):
    track = {"name": "Track", "position": [0, 0.005, d["length"] / 2 - 4], "components": [
        {"type": "MeshFilter"},
        {"type": "RunnerShape", "fields": {"kind": "Plane", "size": [6, 1, d["length"] + 8]}},
        {"type": "MeshRenderer", "fields": {"sharedMaterials": mat("track")}},
    ]}
    items = []
    for i, (x, z) in enumerate(d["coins"]):
        items.append(ball(f"Coin {i + 1}", x, z, "coin", 0.35, extra=[
            {"type": "AddGoldOnCollision", "fields": {"coinCount": {"min": 3, "max": 6}, "amount": 5}}]))
    for i, (x, z) in enumerate(d["hazards"]):
        # A traffic cone; the trigger is the sphere the runner meets.
        items.append({"name": f"Hazard {i + 1}", "position": [x, 0.5, z], "components": [
            {"type": "AccessoryMesh", "fields": {"profile": [[r, h - 0.5] for r, h in CONE], "segments": 16}},
            {"type": "MeshRenderer", "fields": {"sharedMaterials": mat("hazard")}},
            {"type": "SphereCollider", "fields": {"isTrigger": True, "radius": 0.6}},
            {"type": "DamageOnCollision", "fields": {"destroySelf": False}},
        ], "children": [lathe("Band", [(r + 0.01, h - 0.5) for r, h in CONE_BAND], "hazard-band")]})
    for i, (x, z, op, value) in enumerate(d["gates"]):
        loss = gate_is_loss(op, value)
        name = f"Gate {i + 1}"
        items.append({"name": name, "position": [x, 0.05, z], "components": [
            {"type": "MeshFilter"},
            {"type": "RunnerShape", "fields": {"kind": "Plane", "size": [1.8, 1, 1.2]}},
            {"type": "MeshRenderer", "fields": {"sharedMaterials": mat("gate-loss" if loss else "gate")}},
            {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [1.8, 2, 1.2], "center": [0, 1, 0]}},
            {"type": "Multiplier", "fields": {"operation": op, "value": value}},
            {"type": "ApplyMultiplier", "fields": {"multiplier": {"ref": name, "component": "Multiplier"}}},
        ], "children": [
            # The sign stands at the gate's far edge, tipped back a little toward the camera.
            {"name": "Sign", "position": [0, 1.25, 0.6], "rotation": [-15, 0, 0], "children": [
                strip("Panel", 0, 0, 0, 1.7, 1.0, "sign-loss" if loss else "sign", rotation=[-90, 0, 0]),
                world_label("Label", gate_label(op, value), (0, 0, -0.03), 1.7, 1.0, 0.8, [1, 1, 1, 1],
                            [0.05, 0.1, 0.08, 1]),
            ]}]})
    bx, bz = d["boost"]
    items.append(ball("Speed Boost", bx, bz, "boost", 0.4, extra=[
        {"type": "RunnerPowerUpPickup", "fields": {"factor": 1.5, "seconds": 3}}]))
    target = ball("Target", 4.5, d["target"], "target", 0.6, trigger=False, extra=[{"type": "RunnerTarget"}])
    target["layer"] = TARGET_LAYER
    items.append(target)
    items.append({"name": "Sign", "position": [-4, 2.5, d["length"] / 2], "components": [
        {"type": "SwingAnimation", "fields": {"angle": 25, "duration": 1.2, "ease": "InOutSine",
                                              "target": {"ref": "Sign"}}},
    ], "children": [
        {"name": "Face", "position": [0, -1, 0], "components": [
            {"type": "SkinnedMeshRenderer", "fields": {"sharedMaterials": mat("coin")}},
            {"type": "RunnerShape", "fields": {"kind": "Ball", "size": [1.2, 1.2, 0.4]}},
            {"type": "EyeBlink", "fields": {"eye": {"ref": "Sign/Face", "component": "SkinnedMeshRenderer"},
                                            "BlendShapeName": "Blink"}},
        ]}]})
    items.append({"name": "Finish", "position": [0, 1, d["length"]], "components": [
        {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [8, 3, 1]}},
        {"type": "EndGameOnCollision"},
    ]})
    items.append(strip("Finish Line", 0, 0.015, d["length"], 6, 0.6, "post"))
    items += scenery(d["length"])

    player = {"name": "Player", "tag": "Player", "layer": PLAYER_LAYER, "position": [0, 0.5, 0], "components": [
        {"type": "MeshFilter"},
        {"type": "RunnerShape", "fields": {"kind": "Ball", "size": [1, 1, 1]}},
        {"type": "MeshRenderer", "fields": {"sharedMaterials": mat("runner")}},
        {"type": "SphereCollider", "fields": {"radius": 0.5}},
        {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}},
        {"type": "SimpleTransformMovement", "enabled": False, "fields": {
            "speed": 6 + n, "horizontalSpeed": 9, "xRange": {"min": -2, "max": 2}}},
        {"type": "RunnerController", "fields": {"inputManager": {"ref": "Input", "component": "InputManager"}}},
        {"type": "DamageablePlayer"},
        {"type": "RunnerCrowd", "fields": {"label": {"ref": "HUD/Top/Crowd/Label", "component": "Text"}, "startSize": 1}},
        {"type": "PowerUpUser"},
        {"type": "RunnerGunner", "fields": {
            "searcher": {"ref": "Player/Scanner", "component": "SearcherBehavior"},
            "shot": {"ref": "Player/Gun", "component": "ShootRaycastSequence"},
            "aim": {"ref": "Player/Gun"}}},
    ], "children": [
        {"name": "Scanner", "position": [0, 0.1, 0], "rotation": [90, 0, 0], "components": [
            {"type": "SearcherBehavior", "fields": {"SearchLayerMask": 1 << TARGET_LAYER, "Radius": 7,
                                                    "MaxDistance": 12, "SearchInterval": 0.25}}]},
        {"name": "Gun", "components": [
            {"type": "DamageRaycast", "fields": {"directionSource": {"ref": "Player/Gun"},
                                                 "shootingSource": {"ref": "Player/Gun"},
                                                 "range": 30, "layerMask": 1 << TARGET_LAYER}},
            {"type": "ShootRaycastSequence", "enabled": False, "fields": {
                "shootRaycast": {"ref": "Player/Gun", "component": "DamageRaycast"},
                "preShootAnimDelay": 0.15, "postShootAnimDelay": 0.2}},
        ]},
    ]}

    hud = {"name": "HUD", "components": [
        {"type": "Canvas", "fields": {"sortingOrder": -5, "referenceResolution": [1080, 1920],
                                      "matchWidthOrHeight": 1}},
        {"type": "PowerUpUI", "fields": {"user": {"ref": "Player", "component": "PowerUpUser"},
                                         "effectTemplate": {"resource": "runner/PowerUpLabel"},
                                         "container": {"ref": "HUD/PowerUps"}}},
        {"type": "Tutorial", "fields": {"UI": {"ref": "HUD/Tutorial"}, "NameForSave": "RUNNER_STEER"}},
        {"type": "NotchCompensator", "fields": {
            "referenceResolution": 1920, "topPanels": [{"ref": "HUD/Top", "component": "RectTransform"}],
            "bottomPanels": [{"ref": "HUD/PowerUps", "component": "RectTransform"}]}},
    ], "children": [
        # The crowd's count sits on a pill at the left, in the row of the template's coin pill (top
        # right, 300 wide, 40 from the edge). The power-up's label goes at the bottom, over the stretch
        # of track already run: the top of the picture is where the finish arch and the signs ahead
        # pass, and a label there reads as part of them.
        {"name": "Top", "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                                 "sizeDelta": [0, 340]}}], "children": [
            pill("Crowd", "CROWD 1", (40, -220), (640, 100), 54),
        ]},
        {"name": "PowerUps", "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
                                                 "anchoredPosition": [0, 110], "sizeDelta": [520, 100]}}]},
        text("Tutorial", "SWIPE LEFT OR RIGHT TO STEER", 0.5, 56),
    ]}

    root = {"name": f"Runner Level {n}", "components": [
        {"type": "RunnerLevel", "fields": {
            "levelNumber": n, "player": {"ref": "Player"},
            "onLevelStarted": [{"target": {"ref": "HUD", "component": "Tutorial"}, "method": "Show"}],
            "onLevelFinished": [{"target": {"ref": "HUD", "component": "Tutorial"}, "method": "Hide"}]}},
    ], "children": [
        {"name": "Input", "components": [
            {"type": "BasicSwipeDetector", "fields": {"minDistanceForSwipe": 40}},
            {"type": "InputManager", "fields": {"InputType": "Swipe"}}]},
        hud, player, track] + items}
    return {"type": "ObjectTemplate", "root": root}


def main():
    # The runner's own asset folder, mounted before the shared one when the runner is played.
    assets = pathlib.Path(__file__).resolve().parent.parent / "assets" / "games" / "runner"
    out = assets / "resources" / "runner"
    out.mkdir(parents=True, exist_ok=True)
    for i, d in enumerate(LEVELS):
        (out / f"level-{i + 1}.json").write_text(json.dumps(level(i + 1, d), indent=1) + "\n")
    for name, color in MATERIALS.items():
        (assets / "materials" / f"runner-{name}.json").write_text(
            '{\n "shader": "Lit",\n "color": %s\n}\n' % json.dumps(color))


if __name__ == "__main__":
    main()
