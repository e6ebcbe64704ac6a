// AimGuide: the strength part of the player's aim, a look on the player's blob beside the thrower's
// own aim line. While the pointer is held it draws a thick bar from the blob along the pull as far as
// the pull throws: each axis of the pull clamped to the thrower's `maxInputForce`, so the bar stops
// growing at the strongest throw while the thrower's thin aim line goes on with the finger. Both take
// the aim line's green-to-red colour. With the pointer up the bar has no length.
// A look only: no collider, no body, no random draws; the balance simulator's results are the same
// with or without it.
// Lifetime: lives on the blob object of the player's thrower template; `line` is a child's renderer.
#pragma once

#include "runtime/core/Component.h"

namespace kest {
class FieldRegistry;
class LineRenderer;
}  // namespace kest

class AimGuide : public kest::Component {
public:
    kest::Ref<kest::LineRenderer> line;  // set in the template

    void LateUpdate() override;

    static void RegisterFields(kest::FieldRegistry& r);
};
