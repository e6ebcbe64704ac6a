// The runner kit's movement: a mover's interface (Movable), the forward-running mover kept inside a
// sideways range (SimpleTransformMovement), and the controller that runs it while the level plays
// and steers it with left and right swipes (RunnerController, a listener of the kit's InputManager).
// Lifetime: the controller subscribes to its input manager while enabled.
#pragma once

#include "base/KestBehaviour.h"
#include "base/KitRecords.h"
#include "kit/input/Gestures.h"
#include "runtime/core/Component.h"
#include "runtime/core/Math.h"

namespace kest {
class Transform;
}  // namespace kest

class RunnerAnimator;

class Movable : public kest::Component {
public:
    kest::Ref<RunnerAnimator> animator;

    virtual kest::Vec3 Velocity() const = 0;
    virtual void SetVelocity(kest::Vec3 value) = 0;
    virtual void AddVelocity(kest::Vec3 amount) = 0;
};

class SimpleTransformMovement : public Movable {
public:
    kest::Ref<kest::Transform> mainBody;
    float speed = 5;
    float horizontalSpeed = 5;
    FloatRange xRange{-2, 2};
    kest::Vec3 velocity{0};
    kest::Vec3 horizontalVelocity{0};

    kest::Vec3 Velocity() const override { return velocity; }
    void SetVelocity(kest::Vec3 value) override { velocity = value; }
    // Replaces the sideways direction (x only).
    void AddVelocity(kest::Vec3 amount) override { horizontalVelocity = kest::Vec3(amount.x, 0, 0); }

    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
};

class RunnerController : public KestBehaviour, public IInputListener {
public:
    kest::Ref<::InputManager> inputManager;
    kest::Ref<Movable> movementComponent;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLevelStarted() override;
    void OnLevelFinished(bool success) override;
    void OnSwipe(SwipeData data) override;
    void OnSlide(SlideData) override {}
};
