"""Pieces of the UI object templates the menu generators write (make_shop_menu.py,
make_bonus_menus.py): rect transforms on the 1080 x 1920 reference layout and images. Standard
library only."""


def rect(anchor_min, anchor_max, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "fields": {"anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
                                                "anchoredPosition": list(pos), "sizeDelta": list(size),
                                                "pivot": list(pivot)}}


def stretch():
    return rect((0, 0), (1, 1))


def image(sprite=None, color=(1, 1, 1, 1), raycast=True, **extra):
    fields = {"color": list(color), "raycastTarget": raycast}
    if sprite:
        fields["sprite"] = {"resource": "sprites/" + sprite}
    fields.update(extra)
    return {"type": "Image", "fields": fields}


# Text outlines: opaque ink, and wide enough to stay readable over any floor or sky (at least two
# pixels on a 540 x 960 screen, where a reference unit is half a pixel).
OUTLINE = [0.12, 0.1, 0.25, 1]


def outline_reach(font_size):
    return 6 if font_size >= 80 else 5 if font_size >= 50 else 4
