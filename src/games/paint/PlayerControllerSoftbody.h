// PlayerControllerSoftbody: the player's thrower on its blob object (a direct child of the thrower
// template's root, with the aim line, the Painter and, on it or an ancestor, the SoftBody). Each frame
// it draws the aim line from the blob along the current pull (green for a weak pull, red for a strong
// one), turns the "you" label to the camera above the blob and paints below the blob. On every release
// of the input area it flings the blob opposite to the release's pull, each axis clamped to `maxInputForce`,
// while `move` is set. Colour, the start gate and the hole fall with its replacement come from Thrower.
// Lifetime: its `realese` subscription and its timed routines end with it, so a destroyed thrower is
// never called.
#pragma once

#include "games/paint/Thrower.h"

namespace kest {
class Camera;
class FieldRegistry;
class SoftBody;
class Transform;
}  // namespace kest

class PlayerControllerSoftbody : public PlayerThrower {
public:
    float maxInputForce = 3;
    float forceDuplicator = 1;
    kest::Ref<kest::Transform> youText;
    kest::Ref<kest::SoftBody> softBody;

    using PlayerThrower::Throw;
    void Awake() override;
    void Update() override;
    void Throw(kest::Vec2 pull) override;

    static void RegisterFields(kest::FieldRegistry& r);

private:
    kest::Ref<kest::Camera> mainCamera;
};
