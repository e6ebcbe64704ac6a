#!/usr/bin/env python3
"""Writes the two panels a won level can lead through, on the 1080 x 1920 reference layout of the
other menus, and wires them into the UI module:

- assets/resources/UI/Menus/BonusLevelRewardMenu.json: the bonus reward menu in its two variants.
  RotatingStick: a needle swings over a gauge of multiplier sectors (the centre pays most); the ad
  button catches it on pointer down. PredefinedMultiplier: a fixed multiplier on the claim button.
  Both show the base reward with a coin and end with a "No, thanks" continue button.
- assets/resources/UI/Menus/NextUnlockPanel.json: the next free item's icon with its lock, the
  progress bar with its percentage, the "UNLOCKED!" text and the equip button. It sits in the gap
  between the level-completed title and its buttons.
- the needle's swing and the unlocked text's pop (clips/UI/, animators/UI/);
- each panel's behaviour on its root (BonusLevelRewardMenuUI, NextUnlockPanelUI) with its references
  into the panel, including the gauge's angle bounds (BOUNDS below), so that the drawn sectors and
  the multipliers the menu pays always agree;
- the MenuCanvas children and, in UI/UIModule.json, both elements and the bonus reward's amount and
  multiplier.

The look follows the level-failed menu: the same panel, ink outline, button sprite and colours.
Standard library only and deterministic: running it again reproduces the committed files.
"""
import json
import math
import os

import ui_json
from ui_json import rect, stretch

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, "..", "assets")
UI = os.path.join(ASSETS, "resources", "UI")
INK = [0.12, 0.1, 0.25, 0.9]
PANEL = [0.16, 0.18, 0.36, 0.94]
TITLE = [1, 0.92, 0.3, 1]
GREEN = [0.2, 0.78, 0.4, 1]

# The gauge: angle bounds in degrees from straight up, ascending. Inside the first bound the stick
# pays BOUNDS + 2 (here x5), beyond the last x2. The sectors are drawn out to EDGE, and the needle
# swings SWING either way, so both x2 sectors can be caught.
BOUNDS = [10, 25, 45]
EDGE = 75
SWING = 68
SWING_PERIOD = 1.6  # seconds for one full swing there and back at the remote speed 1
GAUGE_SIZE = 640
SECTOR_COLORS = {5: [0.2, 0.78, 0.4, 1], 4: [1, 0.82, 0.3, 1], 3: [1, 0.6, 0.15, 1], 2: [0.95, 0.3, 0.35, 1]}


def image(sprite=None, color=(1, 1, 1, 1), raycast=False, **extra):
    # The panels' images let taps through unless they are buttons.
    return ui_json.image(sprite, color, raycast, **extra)


def text(value, size, align="MiddleCenter", color=(1, 1, 1, 1), raycast=False):
    r = ui_json.outline_reach(size)
    return {"type": "Text", "fields": {"text": value, "fontSize": size, "color": list(color), "alignment": align,
                                       "effect": "Outline", "effectColor": ui_json.OUTLINE, "effectDistance": [r, -r],
                                       "raycastTarget": raycast}}


def node(name, components, children=None, active=True, rotation=None):
    n = {"name": name}
    if not active:
        n["active"] = False
    if rotation is not None:
        n["rotation"] = [0, 0, rotation]
    n["components"] = components
    if children:
        n["children"] = children
    return n


def ad_button_colors():
    """Greyed (disabledColor) once it is used or while it cannot be."""
    return {"normalColor": [1, 1, 1, 1], "pressedColor": [0.8, 0.8, 0.8, 1], "disabledColor": [0.6, 0.62, 0.68, 1]}


def claim_button(name, pos, caption, extra_components=()):
    return node(name, [rect((0.5, 0), (0.5, 0), pos, (640, 190), (0.5, 0)), image("ui/button", GREEN, True),
                       {"type": "Button", "fields": ad_button_colors()}, *extra_components], [
        node("Label", [rect((0, 0.36), (1, 1), (60, -8), (-120, -8), (0.5, 1)), text(caption, 72)]),
        node("Caption", [rect((0, 0), (1, 0.4), (60, 10), (-120, -10), (0.5, 0)), text("WATCH AD", 34)]),
        node("PlayIcon", [rect((0.5, 0.5), (0.5, 0.5), (-230, 0), (96, 96)), image("ui/play")])])


def continue_button(pos):
    # 150 units high: at least 44 CSS pixels on a 640-pixel-high phone screen; the text's middle stays
    # where a 110-unit button had it.
    pos = (pos[0], pos[1] - 20)
    return node("Continue", [rect((0.5, 0), (0.5, 0), pos, (500, 150), (0.5, 0)),
                             text("No, thanks", 56, raycast=True), {"type": "Button"}])


def reward_row(y):
    """The base reward: a coin and the amount the module writes."""
    return node("Reward", [rect((0.5, 1), (0.5, 1), (0, y), (600, 130), (0.5, 1))], [
        node("Coin", [rect((0.5, 0.5), (0.5, 0.5), (-120, 0), (110, 110)), image("ui/coin")]),
        node("Amount", [rect((0.5, 0.5), (0.5, 0.5), (90, 0), (300, 130)), text("100", 96, "MiddleLeft")])])


def multiplier_of(angle):
    below = sum(1 for b in BOUNDS if b < angle)
    return len(BOUNDS) + 2 - below


def gauge():
    """Wedges of a wide band, one per multiplier on each side, centred on straight up; the needle
    turns about the band's centre. An angle here is counter-clockwise from up, as the needle's own.
    Each wedge is a sprite of its width (make_ui_sprites.py) turned to its sector's middle."""
    edges = [-EDGE] + [-b for b in reversed(BOUNDS)] + BOUNDS + [EDGE]
    sectors, labels = [], []
    for i in range(len(edges) - 1):
        lo, hi = edges[i], edges[i + 1]
        middle = (lo + hi) / 2
        m = multiplier_of(abs(middle))
        sectors.append(node("Sector%d" % i, [
            rect((0.5, 0.5), (0.5, 0.5), (0, 0), (GAUGE_SIZE, GAUGE_SIZE)),
            image("ui/gauge_wedge_%d" % (hi - lo), SECTOR_COLORS[m])], rotation=middle))
        r = GAUGE_SIZE / 2 - 56
        mid = math.radians(middle)
        labels.append(node("Label%d" % i, [
            rect((0.5, 0.5), (0.5, 0.5), (round(-math.sin(mid) * r, 1), round(math.cos(mid) * r, 1)), (120, 80)),
            text("x%d" % m, 46 if m < 5 else 58)]))
    needle = node("Stick", [
        # It reaches just into the band, short of the labels.
        rect((0.5, 0.5), (0.5, 0.5), (0, 0), (28, 232), (0.5, 0.1)),
        image("ui/needle", [1, 1, 1, 1]),
        {"type": "Animator", "fields": {"controller": {"resource": "animators/UI/BonusStick"}, "updateMode": "UnscaledTime"}}], [
        node("Tip", [rect((0.5, 1), (0.5, 1), (0, 0), (28, 56), (0.5, 1)), image("ui/needle", [0.12, 0.1, 0.25, 1])])])
    hub = node("Hub", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (86, 86)), image("ui/disc", [0.12, 0.1, 0.25, 1])], [
        node("Cap", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (46, 46)), image("ui/disc", [1, 0.92, 0.3, 1])])])
    return node("Gauge", [rect((0.5, 1), (0.5, 1), (0, -720), (GAUGE_SIZE, GAUGE_SIZE))], sectors + labels + [needle, hub])


def panel(height, children):
    return node("Panel", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (900, height))], [
        node("Background", [stretch(), image("ui/panel", PANEL)]),
        node("Title", [rect((0.5, 1), (0.5, 1), (0, -40), (860, 160), (0.5, 1)), text("BONUS LEVEL!", 104, color=TITLE)]),
    ] + children)


def bonus_menu():
    v1 = node("RotatingStick", [stretch()], [panel(1240, [
        reward_row(-200),
        gauge(),
        claim_button("AdButton", (0, 200), "CLAIM", [{"type": "PointerEventListener"}]),
        continue_button((0, 60))])])
    v2 = node("PredefinedMultiplier", [stretch()], [panel(1100, [
        node("Halo", [rect((0.5, 1), (0.5, 1), (0, -200), (310, 310), (0.5, 1)), image("ui/ring", [1, 0.92, 0.3, 0.9])]),
        node("BigCoin", [rect((0.5, 1), (0.5, 1), (0, -235), (240, 240), (0.5, 1)), image("ui/coin")]),
        node("Reward", [rect((0.5, 1), (0.5, 1), (0, -520), (600, 130), (0.5, 1))], [
            node("Amount", [stretch(), text("100", 96)])]),
        claim_button("AdButton", (0, 200), "x3 CLAIM"),
        continue_button((0, 60))])], active=False)
    dim = node("Dim", [stretch(), image(None, [0.05, 0.05, 0.12, 0.55], True)])
    v1p, v2p = "RotatingStick", "PredefinedMultiplier"
    # The menu's behaviour, beside its element; the gauge's angle bounds come from BOUNDS.
    behaviour = {"type": "BonusLevelRewardMenuUI", "fields": {
        "bonusLevelRewardV1": ref(v1p),
        "bonusLevelRewardV2": ref(v2p),
        "bonusLevelRewardV1Amount": ref(v1p + "/Panel/Reward/Amount", "Text"),
        "bonusLevelRewardV2Amount": ref(v2p + "/Panel/Reward/Amount", "Text"),
        "bonusLevelRewardV2ClaimText": ref(v2p + "/Panel/AdButton/Label", "Text"),
        "bonusLevelRewardV1AdButton": ref(v1p + "/Panel/AdButton", "PointerEventListener"),
        "bonusLevelRewardV2AdButton": ref(v2p + "/Panel/AdButton", "Button"),
        "bonusLevelRewardV1ContinueButton": ref(v1p + "/Panel/Continue", "Button"),
        "bonusLevelRewardV2ContinueButton": ref(v2p + "/Panel/Continue", "Button"),
        "bonusLevelRewardBarStick": ref(v1p + "/Panel/Gauge/Stick", "Animator"),
        "bonusLevelRewardBarStickAngles": BOUNDS}}
    return {"type": "ObjectTemplate", "root": node("BonusLevelRewardMenu", [
        stretch(), {"type": "CanvasGroup", "fields": {"alpha": 1}}, behaviour], [dim, v1, v2])}


def next_unlock_panel():
    icon = node("IconFrame", [rect((0, 0.5), (0, 0.5), (40, 0), (250, 250), (0, 0.5)), image("ui/cell", [0.32, 0.3, 0.54, 1])], [
        node("Icon", [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (200, 200)), image(None, preserveAspect=True)]),
        node("Lock", [rect((1, 0), (1, 0), (14, -14), (96, 96), (1, 0)), image("ui/padlock", [1, 1, 1, 1], preserveAspect=True)])])
    column = node("Column", [rect((0, 0), (1, 1), (150, 0), (-360, -60))], [
        node("Title", [rect((0, 1), (1, 1), (0, 0), (0, 80), (0.5, 1)), text("NEXT UNLOCK", 58, color=TITLE)]),
        node("BarBack", [rect((0, 1), (1, 1), (0, -110), (0, 72), (0.5, 1)), image("ui/bar", [0.05, 0.05, 0.12, 0.9])]),
        node("Bar", [rect((0, 1), (1, 1), (0, -110), (0, 72), (0.5, 1)),
                     image("ui/bar", [0.36, 0.79, 1.0, 1], type="Filled", fillMethod="Horizontal")]),
        node("Percent", [rect((0, 1), (1, 1), (0, -110), (0, 72), (0.5, 1)), text("0%", 50)]),
        node("Unlocked", [rect((0, 1), (1, 1), (0, -100), (0, 92), (0.5, 1)), text("UNLOCKED!", 66),
                          {"type": "Animator", "fields": {"controller": {"resource": "animators/UI/ItemUnlocked"},
                                                          "updateMode": "UnscaledTime"}}], active=False),
        node("EquipButton", [rect((0.5, 0), (0.5, 0), (0, 0), (380, 130), (0.5, 0)), image("ui/button", GREEN, True),
                             {"type": "Button", "fields": ad_button_colors()}], [
            node("Label", [stretch(), text("EQUIP", 64)])], active=False)])
    behaviour = {"type": "NextUnlockPanelUI", "fields": {
        "nextUnlockIcon": ref("IconFrame/Icon", "Image"),
        "nextUnlockProgress": ref("Column/Bar", "Image"),
        "nextUnlockProgressText": ref("Column/Percent", "Text"),
        "nextUnlockUnlockedAnim": ref("Column/Unlocked", "Animator"),
        "nextUnlockLockIcon": ref("IconFrame/Lock"),
        "nextUnlockEquipButton": ref("Column/EquipButton", "Button")}}
    return {"type": "ObjectTemplate", "root": node("NextUnlockPanel", [
        rect((0.5, 0.5), (0.5, 0.5), (0, -50), (880, 400)), {"type": "CanvasGroup", "fields": {"alpha": 1}}, behaviour], [
        node("Background", [stretch(), image("ui/panel", PANEL)]), icon, column])}


def write_json(path, doc, indent):
    with open(path, "w") as f:
        json.dump(doc, f, indent=indent)
        f.write("\n")


def animations():
    write_json(os.path.join(ASSETS, "animators", "UI", "BonusStick.json"), {"layers": [{
        "name": "Base", "defaultState": "Swing", "states": [{"name": "Swing", "clip": "clips/UI/BonusStickSwing"}]}]}, 2)
    # A pendulum: sampled from a sine so the needle slows at the ends and is quickest over x5.
    steps = 32
    keys = [{"time": round(SWING_PERIOD * i / steps, 4),
             "value": [0, 0, round(SWING * math.sin(2 * math.pi * i / steps), 3)]} for i in range(steps + 1)]
    write_json(os.path.join(ASSETS, "clips", "UI", "BonusStickSwing.json"), {
        "name": "BonusStickSwing", "length": SWING_PERIOD, "loop": True,
        "tracks": [{"path": "", "property": "LocalEulerAngles", "keys": keys}]}, 2)
    write_json(os.path.join(ASSETS, "animators", "UI", "ItemUnlocked.json"), {"layers": [{
        "name": "Base", "defaultState": "ItemUnlockedText",
        "states": [{"name": "ItemUnlockedText", "clip": "clips/UI/ItemUnlockedText"}]}]}, 2)
    pop = [(0, 0.3), (0.2, 1.3), (0.34, 0.92), (0.48, 1.0)]
    write_json(os.path.join(ASSETS, "clips", "UI", "ItemUnlockedText.json"), {
        "name": "ItemUnlockedText", "length": 0.48,
        "tracks": [{"path": "", "property": "LocalScale", "keys": [{"time": t, "value": [v, v, 1]} for t, v in pop]}]}, 2)


def ref(path, component=None):
    r = {"ref": path}
    if component:
        r["component"] = component
    return r


def wire():
    """The MenuCanvas children and the UI module's elements and references."""
    canvas_path = os.path.join(UI, "MenuCanvas.json")
    with open(canvas_path) as f:
        canvas = json.load(f)
    children = canvas["root"]["children"]
    names = [c["template"] for c in children]
    # Drawn above the level-completed menu (the unlock panel rides on it) and below the dialog.
    for template in ("UI/Menus/NextUnlockPanel", "UI/Menus/BonusLevelRewardMenu"):
        if template not in names:
            children.insert(names.index("UI/Menus/LevelCompletedMenu") + 1, {"template": template})
            names = [c["template"] for c in children]
    write_json(canvas_path, canvas, 2)

    module_path = os.path.join(UI, "UIModule.json")
    with open(module_path) as f:
        module = json.load(f)
    fields = module["root"]["components"][0]["fields"]
    elements = [e for e in fields["uiElements"] if e["m_type"] not in ("NextUnlockPanel", "BonusLevelRewardMenu")]
    after = next(i for i, e in enumerate(elements) if e["m_type"] == "LevelCompletedMenu") + 1
    elements[after:after] = [
        {"m_type": "NextUnlockPanel", "m_navigationHandler": ref("MenuCanvas/NextUnlockPanel", "CanvasGroup")},
        {"m_type": "BonusLevelRewardMenu", "m_navigationHandler": ref("MenuCanvas/BonusLevelRewardMenu", "CanvasGroup")}]
    fields["uiElements"] = elements
    # The panels' references are their behaviours' (in the panels' own files); the module keeps the
    # bonus reward's settings.
    moved = ("bonusLevelReward", "nextUnlock")
    for key in [k for k in fields if k.startswith(moved)]:
        del fields[key]
    fields.update({"m_bonusLevelRewardAmount": 100, "m_bonusLevelRewardV2Multiplier": 3})
    write_json(module_path, module, 2)


if __name__ == "__main__":
    animations()
    write_json(os.path.join(UI, "Menus", "BonusLevelRewardMenu.json"), bonus_menu(), 1)
    write_json(os.path.join(UI, "Menus", "NextUnlockPanel.json"), next_unlock_panel(), 1)
    wire()
