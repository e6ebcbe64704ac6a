// PlayerControllerSoftbody: the player's thrower on its blob object (a direct child of the thrower
// template's root, with the aim line, the Painter and, on it or an ancestor, the SoftBody). Each frame
// it draws the aim line from the blob along the current pull (green for a weak pull, red for a strong
// one), turns the "you" label to the camera above the blob and paints below the blob. On every release
// of the input area it flings the blob opposite to the pull, each axis clamped to `maxInputForce`,
// while `move` is set. Entering a "Hole" trigger stops its throws; 3 s later it asks the level for a
// replacement and destroys its whole thrower copy.
// Lifetime: its `realese` subscription and its timed routines end with it, so a destroyed thrower is
// never called.
#pragma once

#include <functional>

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"

namespace kest {
class Camera;
class FieldRegistry;
class LineRenderer;
class SoftBody;
class Transform;
}  // namespace kest

class Painter;

// The aim line's colour for a pull: green at rest, red from a pull of 5 input units (summed over axes).
kest::Color AimLineColor(kest::Vec2 input);

class PlayerControllerSoftbody : public kest::Component {
public:
    static constexpr float RESPAWN_DELAY = 3.0f;

    float maxInputForce = 3;
    float forceDuplicator = 1;
    kest::Ref<kest::Transform> youText;
    kest::Ref<kest::LineRenderer> mLine;
    kest::Ref<Painter> mPainter;
    kest::Ref<kest::SoftBody> softBody;
    bool move = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnTriggerEnter(kest::Collider& other) override;

    void Throw();
    void SetColor(kest::Color c);
    void OnGameStarted() { move = true; }
    void ReSpawn();
    kest::RoutineHandle Delay(float waitTime, std::function<void()> onComplete);

    static void RegisterFields(kest::FieldRegistry& r);

private:
    int realeseListener = 0;
    kest::Ref<kest::Camera> mainCamera;
};

// Shared by both throwers: every particle effect on `object` or below takes the colour.
void ColorParticleEffects(kest::Component& owner, kest::Color c);
// Shared by both throwers: runs onComplete after `seconds` of game time as a routine of `owner`.
kest::RoutineHandle DelayOn(kest::Component& owner, float seconds, std::function<void()> onComplete);
// Destroys the thrower copy that holds `blob`: its parent object, or the blob's own object when it
// was made without one.
void DestroyThrowerCopy(kest::Component& blob);
