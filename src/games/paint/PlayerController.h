// PlayerController: the rigid-body variant of the player's thrower, for thrower templates whose blob
// is a Rigidbody instead of a soft body. It draws the same aim line, paints below itself when `paint`
// is set, and on every release pushes its rigid body with an ordinary force of `force` times the pull
// (no clamp, and the start gate does not stop it: it is meant for simple levels built on the
// template). As a Thrower it takes the level's colour, and falls into holes and is replaced like the
// soft-body one, so a level may spawn it as the player's thrower.
// Lifetime: its `realese` subscription and its timed routines end with it.
#pragma once

#include "games/paint/Thrower.h"

namespace kest {
class FieldRegistry;
class Rigidbody;
}  // namespace kest

class PlayerController : public PlayerThrower {
public:
    float force = 1;
    bool paint = true;
    kest::Ref<kest::Rigidbody> mRigidbody;

    using PlayerThrower::Throw;
    void Awake() override;
    void Update() override;
    void Throw(kest::Vec2 pull) override;

    static void RegisterFields(kest::FieldRegistry& r);
};
