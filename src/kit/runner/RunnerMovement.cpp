#include "kit/runner/RunnerMovement.h"

#include <algorithm>

#include "kit/animation/AnimatorBehavior.h"
#include "runtime/core/Log.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Time.h"
#include "runtime/core/Transform.h"

void SimpleTransformMovement::Update() {
    kest::Transform* body = mainBody.Get();
    if (!body) return;
    const float dt = kest::Time::DeltaTime();
    kest::Vec3 p =
        body->Position() + kest::Vec3(0, 0, 1) * speed * dt + horizontalVelocity * horizontalSpeed * dt;
    p.x = std::clamp(p.x, xRange.min, std::max(xRange.min, xRange.max));
    body->SetPosition(p);
}

void SimpleTransformMovement::OnEnable() {
    if (!mainBody) mainBody = kest::Ref<kest::Transform>(&GetTransform());
    if (RunnerAnimator* a = animator.Get()) a->SetSpeed(1);
}

void SimpleTransformMovement::OnDisable() {
    if (RunnerAnimator* a = animator.Get()) a->SetSpeed(0);
}

void RunnerController::Start() {
    if (!movementComponent) movementComponent = kest::Ref<Movable>(GetComponent<Movable>());
    if (!movementComponent)
        kest::Log::Warning(
            kest::Str("RunnerController on '", GetSceneObject().Name(), "': no Movable; it cannot run"));
}

void RunnerController::OnEnable() {
    if (::InputManager* m = inputManager.Get()) m->Subscribe(this);
}

void RunnerController::OnDisable() {
    if (::InputManager* m = inputManager.Get()) m->Unsubscribe(this);
}

void RunnerController::OnLevelStarted() {
    if (!movementComponent) movementComponent = kest::Ref<Movable>(GetComponent<Movable>());
    if (Movable* m = movementComponent.Get()) m->SetEnabled(true);
}

void RunnerController::OnLevelFinished(bool) {
    if (Movable* m = movementComponent.Get()) m->SetEnabled(false);
}

void RunnerController::OnSwipe(SwipeData data) {
    Movable* m = movementComponent.Get();
    if (!m) return;
    if (data.Direction == SwipeDirection::Right) m->AddVelocity(kest::Vec3(1, 0, 0));
    if (data.Direction == SwipeDirection::Left) m->AddVelocity(kest::Vec3(-1, 0, 0));
}
