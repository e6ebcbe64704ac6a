// PlayerController: the rigid-body variant of the player's thrower, for thrower templates whose blob
// is a Rigidbody instead of a soft body. It draws the same aim line, paints below itself when `paint`
// is set, and on every release pushes its rigid body with an ordinary force of `force` times the pull
// (no clamp, no start gate: it is meant for simple levels built on the template).
// Lifetime: its `realese` subscription ends with it.
#pragma once

#include "runtime/core/Component.h"

namespace kest {
class FieldRegistry;
class LineRenderer;
class Rigidbody;
}  // namespace kest

class Painter;

class PlayerController : public kest::Component {
public:
    float force = 1;
    bool paint = true;
    kest::Ref<kest::Rigidbody> mRigidbody;
    kest::Ref<kest::LineRenderer> mLine;
    kest::Ref<Painter> mPainter;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void Throw();

    static void RegisterFields(kest::FieldRegistry& r);

private:
    int realeseListener = 0;
};
