// Painter: the brush on a thrower's blob. Once per frame its thrower calls RaycastDown, which looks
// straight down from the blob, keeps every hit in `hits`, and examines only the first: when that is a
// collider on layer 3 (PaintArea::PAINT_LAYER) whose object has a PaintArea, the brush stamps it
// (type painter) or erases it (type easer) at the hit's texture coordinate. Anything else first below
// the blob, even with the surface further down, means no paint this frame.
// Fields are set in the thrower's object template (type, brushTexture) and by its SetColor
// (brushColor). Needs the runtime's PhysicsWorld; without one nothing is painted (logged).
#pragma once

#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/physics/PhysicsTypes.h"
#include "runtime/render/Texture.h"

namespace kest {
class FieldRegistry;
}

class Painter : public kest::Component {
public:
    enum class Type { painter = 0, easer = 1 };

    Type type = Type::painter;
    // The stamp; only its alpha channel is read.
    kest::Ref<kest::Texture> brushTexture;
    // The side's colour.
    kest::Color brushColor{1, 1, 1, 1};
    // The hits of the last downward ray, nearest first.
    std::vector<kest::RaycastHit> hits;

    // t: true for the player's brush, false for the computer's. True when this call stamped or erased.
    bool RaycastDown(bool t);
    // Examines the first entry of `hits` as RaycastDown does (for callers that cast their own ray).
    bool PaintFirstHit(bool t);

    static void RegisterFields(kest::FieldRegistry& r);

private:
    bool warnedNoBrush = false;
};
