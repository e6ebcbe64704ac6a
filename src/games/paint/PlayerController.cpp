#include "games/paint/PlayerController.h"

#include "games/paint/Painter.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Transform.h"
#include "runtime/physics/Rigidbody.h"

void PlayerController::Awake() {
    mRigidbody = kest::Ref<kest::Rigidbody>(GetComponent<kest::Rigidbody>());
    FindLineAndPainter();
}

void PlayerController::Update() {
    DrawAimLine(GetTransform().Position());
    if (paint)
        if (Painter* painter = mPainter.Get()) painter->RaycastDown(true);
}

void PlayerController::Throw(kest::Vec2 pull) {
    kest::Rigidbody* body = mRigidbody.Get();
    if (!body) return;
    const kest::Vec3 push = force * kest::Vec3(pull.x, 0, pull.y);
    body->AddForce(push, kest::ForceMode::Force);
    if (push != kest::Vec3(0)) Thrown();
}

void PlayerController::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<PlayerController>("PlayerController")
        .Field("force", &PlayerController::force)
        .Field("paint", &PlayerController::paint);
}
