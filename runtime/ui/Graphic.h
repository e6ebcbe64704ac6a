// Graphic: a UI component that draws something in its RectTransform and can take pointer hits; and
// EmptyGraphic, one that draws nothing but still takes hits (an invisible touch area).
//
// A graphic takes a pointer hit when it is active and enabled, raycastTarget is set, no canvas group
// above turns off blocksRaycasts, no mask above clips the point away and the point is inside its
// rectangle. The drawn colour is color x tint x the canvas groups' alpha; `tint` belongs to whoever
// drives the graphic's look (a button), so authored colours are kept apart from state colours.
#pragma once

#include "runtime/core/Math.h"
#include "runtime/ui/RectTransform.h"

namespace kest {

class Graphic : public UIBehaviour {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    // Set by a button's state (normal, pressed, disabled); white otherwise.
    Color tint = Color::White();

    // Whether the renderer draws anything for it.
    virtual bool Draws() const { return true; }
    // Extra hit rule on top of the rectangle (for a shape that does not fill it); true by default.
    virtual bool HitsLocalPoint(Vec2 /*local*/) const { return true; }

    Color DrawColor(float groupAlpha) const {
        Color c = color * tint;
        c.a *= groupAlpha;
        return c;
    }
};

class EmptyGraphic final : public Graphic {
public:
    bool Draws() const override { return false; }
};

}  // namespace kest
