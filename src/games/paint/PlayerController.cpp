#include "games/paint/PlayerController.h"

#include "games/paint/InputController.h"
#include "games/paint/Painter.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Transform.h"
#include "runtime/physics/Rigidbody.h"

void PlayerController::Awake() {
    mRigidbody = kest::Ref<kest::Rigidbody>(GetComponent<kest::Rigidbody>());
    FindLineAndPainter();
}

void PlayerController::Start() { ListenForReleases(); }

void PlayerController::Update() {
    DrawAimLine(GetTransform().Position());
    if (paint)
        if (Painter* painter = mPainter.Get()) painter->RaycastDown(true);
}

void PlayerController::Throw() {
    kest::Rigidbody* body = mRigidbody.Get();
    const InputController* controller = InputController::instance.Get();
    if (!body || !controller) return;
    const kest::Vec3 push = force * kest::Vec3(controller->input.x, 0, controller->input.y);
    body->AddForce(push, kest::ForceMode::Force);
    if (push != kest::Vec3(0)) Thrown();
}

void PlayerController::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<PlayerController>("PlayerController")
        .Field("force", &PlayerController::force)
        .Field("paint", &PlayerController::paint);
}
