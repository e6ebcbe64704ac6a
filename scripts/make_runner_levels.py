#!/usr/bin/env python3
"""Writes the runner game's three level templates (assets/resources/runner/level-N.json) from the
short descriptions below. Each level is a straight track: the runner starts in the middle, hazards
sit in lanes the player must steer out of, gates change the crowd, coins line the lanes, one speed
power-up, one target to shoot, a blinking swinging sign and the finish line.

Lanes are x = -2 (left edge), 0 (middle, the start), +2 (right edge); z grows along the track.
Run from the repository root: python3 scripts/make_runner_levels.py
"""
import json
import pathlib

LEVELS = [
    # hazards (x, z), gates (x, z, operation, value), coins (x, z), boost z, target z, length
    dict(hazards=[(0, 14), (2, 30)], gates=[(-2, 22, "Add", 5), (-2, 40, "Multiply", 3)],
         coins=[(-2, 10), (-2, 12), (0, 8), (-2, 26), (-2, 34)], boost=18, target=28, length=52),
    dict(hazards=[(0, 12), (-2, 26), (2, 42)], gates=[(2, 20, "Multiply", 2), (-2, 34, "Subtract", 1),
                                                       (-2, 48, "Add", 4)],
         coins=[(2, 16), (2, 18), (2, 22), (-2, 30), (-2, 38)], boost=24, target=36, length=60),
    dict(hazards=[(0, 12), (2, 24), (-2, 38), (2, 52)], gates=[(-2, 18, "Add", 3), (2, 32, "Multiply", 2),
                                                                (-2, 46, "Divide", 2), (-2, 58, "Add", 6)],
         coins=[(-2, 16), (-2, 20), (2, 30), (2, 34), (-2, 44), (-2, 56)], boost=28, target=44, length=68),
]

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


def level(n, d):
    track = {"name": "Track", "position": [0, 0, d["length"] / 2 - 4], "components": [
        {"type": "MeshFilter"},
        {"type": "RunnerShape", "fields": {"kind": "Plane", "size": [6, 1, d["length"] + 8]}},
        {"type": "MeshRenderer", "fields": {"sharedMaterials": mat("track")}},
    ]}
    items = []
    for i, (x, z) in enumerate(d["coins"]):
        items.append(ball(f"Coin {i + 1}", x, z, "coin", 0.35, extra=[
            {"type": "AddGoldOnCollision", "fields": {"coinCount": {"min": 3, "max": 6}, "amount": 5}}]))
    for i, (x, z) in enumerate(d["hazards"]):
        items.append(ball(f"Hazard {i + 1}", x, z, "hazard", 0.6, extra=[
            {"type": "DamageOnCollision", "fields": {"destroySelf": False}}]))
    for i, (x, z, op, value) in enumerate(d["gates"]):
        items.append({"name": f"Gate {i + 1}", "position": [x, 0.05, z], "components": [
            {"type": "MeshFilter"},
            {"type": "RunnerShape", "fields": {"kind": "Plane", "size": [1.8, 1, 1.2]}},
            {"type": "MeshRenderer", "fields": {"sharedMaterials": mat("gate")}},
            {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [1.8, 2, 1.2], "center": [0, 1, 0]}},
            {"type": "Multiplier", "fields": {"operation": op, "value": value}},
            {"type": "ApplyMultiplier", "fields": {"multiplier": {"ref": f"Gate {i + 1}", "component": "Multiplier"}}},
        ]})
    items.append(ball("Speed Boost", -2, d["boost"], "boost", 0.4, extra=[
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
        {"type": "MeshFilter"},
        {"type": "RunnerShape", "fields": {"kind": "Plane", "size": [6, 1, 0.6]}},
        {"type": "MeshRenderer", "fields": {"sharedMaterials": mat("gate")}},
        {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [8, 3, 1]}},
        {"type": "EndGameOnCollision"},
    ]})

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
        {"type": "RunnerCrowd", "fields": {"label": {"ref": "HUD/Crowd", "component": "Text"}, "startSize": 1}},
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
    ], "children": [
        text("Crowd", "CROWD 1", 0.86),
        {"name": "PowerUps", "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0.78], "anchorMax": [0.5, 0.78],
                                                 "sizeDelta": [900, 100]}}]},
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
    out = pathlib.Path(__file__).resolve().parent.parent / "assets" / "resources" / "runner"
    out.mkdir(parents=True, exist_ok=True)
    for i, d in enumerate(LEVELS):
        (out / f"level-{i + 1}.json").write_text(json.dumps(level(i + 1, d), indent=1) + "\n")


if __name__ == "__main__":
    main()
