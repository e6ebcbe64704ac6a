#!/usr/bin/env python3
"""Writes the shop menu's object templates on the 1080 x 1920 reference layout of the other menus:
assets/resources/UI/Menus/ShopMenu.json (the menu), UI/ShopTab.json (one tab button) and
UI/ShopItemCell.json (one grid cell). The menu's root carries its behaviour, a ShopMenuUI; the shop
module's references into the menu are authored in KestTemplate.json under "Shop".

Layout, top to bottom: close button, coin pill and the coins-for-an-ad button; the rank badge with
its title and progress bar; the tab row; the panel with the scrolling grid (four columns); an open
band where the level's own blob shows under the menu, wearing the previews; the buy button and the
unlock-by-ad button. Backdrops above and below the band hide the level's HUD and the other blob.
"""
import json
import os

import ui_json
from ui_json import image, rect, stretch

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "resources", "UI")
INK = [0.12, 0.1, 0.25, 0.9]


def text(value, size, align="MiddleCenter", color=(1, 1, 1, 1), outline=True):
    fields = {"text": value, "fontSize": size, "color": list(color), "alignment": align, "raycastTarget": False}
    if outline:
        r = ui_json.outline_reach(size)
        fields.update({"effect": "Outline", "effectColor": ui_json.OUTLINE, "effectDistance": [r, -r]})
    return {"type": "Text", "fields": fields}


def node(name, components, children=None, active=True):
    n = {"name": name, "components": components}
    if children:
        n["children"] = children
    if not active:
        n["active"] = False
    return n


def button(name, rect_component, sprite, color, children, active=True):
    return node(name, [rect_component, image(sprite, color), {"type": "Button"}], children, active)


def ad_button(name, rect_component, caption, caption_size):
    """A rewarded-ad button: greyed (disabledColor) while no ad can be shown."""
    return node(name, [rect_component, image("ui/button", (1, 1, 1, 1)),
                       {"type": "Button", "fields": {"normalColor": [0.02, 0.84, 0.63, 1],
                                                     "pressedColor": [0.02, 0.64, 0.48, 1],
                                                     "disabledColor": [0.56, 0.58, 0.64, 1]}}], [
        node("Label", [rect((0, 0.4), (1, 1), (0, -6), (-24, -6), (0.5, 1)), text(caption, caption_size)]),
        node("Caption", [rect((0, 0), (1, 0.42), (0, 8), (-24, -8), (0.5, 0)), text("WATCH AD", 30)])])


def menu():
    backdrop = (0.1, 0.09, 0.22, 1)
    top = node("TopBackdrop", [rect((0, 1), (1, 1), (0, 0), (0, 1020), (0.5, 1)), image("ui/white", backdrop)])
    bottom = node("BottomBackdrop", [rect((0, 0), (1, 0), (0, 0), (0, 520), (0.5, 0)), image("ui/white", backdrop)])
    close = button("CloseButton", rect((0, 1), (0, 1), (40, -40), (150, 150), (0, 1)), "ui/button_small",
                   (0.94, 0.28, 0.44, 1), [node("Label", [stretch(), text("X", 84)])])
    coins = node("Coins", [rect((0.5, 1), (0.5, 1), (0, -60), (340, 110), (0.5, 1))], [
        node("Background", [stretch(), image("ui/pill", (0.05, 0.05, 0.12, 0.7), False)]),
        node("Icon", [rect((0, 0.5), (0, 0.5), (12, 0), (90, 90), (0, 0.5)), image("ui/coin", raycast=False)]),
        node("Count", [rect((0, 0), (1, 1), (50, 0), (-120, 0)), text("0", 60)])])
    coins_ad = ad_button("CoinsAdButton", rect((1, 1), (1, 1), (-40, -40), (260, 150), (1, 1)), "+500", 56)
    rank = node("Rank", [rect((0.5, 1), (0.5, 1), (0, -220), (760, 170), (0.5, 1))], [
        node("Background", [stretch(), image("ui/pill", (0.05, 0.05, 0.12, 0.6), False)]),
        node("Badge", [rect((0, 0.5), (0, 0.5), (20, 0), (130, 130), (0, 0.5)),
                       image(None, raycast=False, preserveAspect=True)]),
        node("Title", [rect((0, 1), (1, 1), (170, -14), (-200, 70), (0, 1)), text("Doodler", 54, "MiddleLeft")]),
        node("RankUp", [rect((0, 1), (1, 1), (170, -14), (-200, 70), (0, 1)), text("RANK UP!", 54, "MiddleLeft",
                                                                                    (1, 0.85, 0.3, 1)),
                        {"type": "Animator", "fields": {"controller": {"resource": "animators/UI/ShopRankUp"}}}],
             active=False),
        node("BarBack", [rect((0, 0), (1, 0), (170, 26), (-200, 44), (0, 0)),
                         image("ui/bar", (0.05, 0.05, 0.12, 0.9), False)]),
        node("Bar", [rect((0, 0), (1, 0), (170, 26), (-200, 44), (0, 0)),
                     image("ui/bar", (0.36, 0.79, 1.0, 1), False, type="Filled", fillMethod="Horizontal")])])

    # The grid's panel sits under the top bar; the band between it and the buttons stays open, where
    # the level's own blob shows what the player previews.
    panel_bottom, panel_top = 920, 1390
    # 140 units high: at least 44 CSS pixels on a 640-pixel-high phone screen.
    tabs = node("Tabs", [rect((0.5, 0), (0.5, 0), (0, panel_top - 10), (960, 140), (0.5, 0))])
    panel = node("Panel", [rect((0.5, 0), (0.5, 0), (0, panel_bottom), (1000, panel_top - panel_bottom), (0.5, 0)),
                           image("ui/panel", (0.2, 0.18, 0.38, 1))])
    highlight = node("Highlight", [rect((0.5, 1), (0.5, 1), (0, 0), (200, 200), (0.5, 0.5)),
                                   image("ui/cell_frame", (1, 0.85, 0.25, 1), False)], active=False)
    grid = node("Grid", [rect((0, 1), (1, 1), (0, 0), (0, 0), (0.5, 1)),
                         {"type": "GridLayout", "fields": {"cellSize": [200, 200], "spacing": [24, 16],
                                                           "padding": {"left": 6, "right": 6, "top": 8, "bottom": 8},
                                                           "constraint": "FixedColumnCount", "constraintCount": 4,
                                                           "fitHeight": True}}])
    scroll = node("Scroll", [rect((0.5, 0), (0.5, 0), (0, panel_bottom + 20), (900, panel_top - panel_bottom - 40), (0.5, 0)),
                             {"type": "EmptyGraphic", "fields": {"raycastTarget": True}},
                             {"type": "RectMask"},
                             {"type": "ScrollView", "fields": {"content": {"ref": "Content/Scroll/Grid",
                                                                            "component": "RectTransform"},
                                                                "vertical": True}}],
                  [grid, highlight])
    buy = button("BuyButton", rect((0.5, 0), (0.5, 0), (-150, 180), (520, 170), (0.5, 0)), "ui/button",
                 (1, 0.6, 0.12, 1), [
                     node("Label", [rect((0, 0.5), (1, 1), (0, -6), (-30, -8), (0.5, 1)), text("BUY", 48)]),
                     node("Coin", [rect((0.5, 0), (0.5, 0), (-70, 16), (56, 56), (0.5, 0)),
                                   image("ui/coin", raycast=False)]),
                     node("Price", [rect((0.5, 0), (0.5, 0), (40, 10), (180, 70), (0.5, 0)),
                                    text("0", 52, "MiddleLeft")])])
    ad_unlock = ad_button("AdUnlockButton", rect((0.5, 0), (0.5, 0), (290, 180), (320, 170), (0.5, 0)), "FREE", 56)
    content = node("Content", [stretch(), {"type": "CanvasGroup", "fields": {"alpha": 1}}],
                   [top, bottom, rank, panel, tabs, scroll, buy, ad_unlock, close, coins, coins_ad])
    # ShopMenuUI: the menu's behaviour beside its element (shows and hides run the shop's opening and closing).
    return {"type": "ObjectTemplate", "root": node("ShopMenu", [stretch(), {"type": "CanvasGroup", "fields": {"alpha": 1}},
                                                                {"type": "ShopMenuUI"}], [content])}


def shop_tab():
    return {"type": "ObjectTemplate", "root": node("ShopTab", [
        rect((0, 0), (0, 1), (0, 0), (-16, 0)), image("ui/tab"), {"type": "Button"},
        {"type": "ShopTab", "fields": {"m_icon": {"ref": "Icon", "component": "Image"},
                                       "m_background": {"ref": ".", "component": "Image"},
                                       "m_button": {"ref": ".", "component": "Button"}}}], [
        node("Icon", [rect((0.5, 0.5), (0.5, 0.5), (0, 6), (110, 110)), image(None, raycast=False, preserveAspect=True)])])}


def shop_item_cell():
    return {"type": "ObjectTemplate", "root": node("ShopItemCell", [
        rect((0, 1), (0, 1), (0, 0), (200, 200)), image("ui/cell", (0.32, 0.3, 0.54, 1)), {"type": "Button"},
        {"type": "ShopItem", "fields": {"icon": {"ref": "Icon", "component": "Image"},
                                        "priceText": {"ref": "Price", "component": "Text"},
                                        "lockIcon": {"ref": "Lock"},
                                        "coinIcon": {"ref": "Coin"}}}], [
        node("Icon", [rect((0.5, 0.5), (0.5, 0.5), (0, 12), (150, 150)), image(None, raycast=False, preserveAspect=True)]),
        node("Lock", [rect((1, 1), (1, 1), (-8, -8), (58, 58), (1, 1)), image("ui/lock", (1, 1, 1, 0.95), False)]),
        node("Coin", [rect((0.5, 0), (0.5, 0), (-46, 10), (40, 40), (0.5, 0)), image("ui/coin", raycast=False)]),
        node("Price", [rect((0.5, 0), (0.5, 0), (26, 6), (110, 48), (0.5, 0)), text("", 38, "MiddleLeft")])])}


def write(name, doc):
    path = os.path.join(ROOT, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def write_asset(relative, doc):
    path = os.path.join(ROOT, "..", "..", relative)
    with open(path, "w") as f:
        json.dump(doc, f, indent=2)
        f.write("\n")


def rank_up_animation():
    """The rank-up title: pops in larger, settles, then holds for the module's one-second pause."""
    write_asset("animators/UI/ShopRankUp.json", {"layers": [{"name": "Base", "defaultState": "ShopRankUpText", "states": [
        {"name": "ShopRankUpText", "clip": "clips/UI/ShopRankUpText"}]}]})
    keys = [(0, 0.4), (0.18, 1.25), (0.32, 0.95), (0.45, 1.0)]
    write_asset("clips/UI/ShopRankUpText.json", {"name": "ShopRankUpText", "length": 0.45, "tracks": [
        {"path": "", "property": "LocalScale", "keys": [{"time": t, "value": [v, v, 1]} for t, v in keys]}]})


if __name__ == "__main__":
    rank_up_animation()
    write("Menus/ShopMenu.json", menu())
    write("ShopTab.json", shop_tab())
    write("ShopItemCell.json", shop_item_cell())
