#include "game/PlayerController.h"

#include "game/InputController.h"
#include "game/Painter.h"
#include "game/PlayerControllerSoftbody.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Transform.h"
#include "runtime/input/Input.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/render/LineRenderer.h"

void PlayerController::Awake() {
    mRigidbody = kest::Ref<kest::Rigidbody>(GetComponent<kest::Rigidbody>());
    mLine = kest::Ref<kest::LineRenderer>(GetComponent<kest::LineRenderer>());
    mPainter = kest::Ref<Painter>(GetComponent<Painter>());
}

void PlayerController::Start() {
    InputController* input = InputController::instance.Get();
    if (!input) return;
    kest::Ref<PlayerController> self(this);
    realeseListener = input->realese.AddListener([self] {
        if (PlayerController* thrower = self.Get()) thrower->Throw();
    });
}

void PlayerController::OnDestroy() {
    if (InputController* input = InputController::instance.Get(); input && realeseListener)
        input->realese.RemoveListener(realeseListener);
    realeseListener = 0;
}

void PlayerController::Update() {
    const kest::Vec3 blob = GetTransform().Position();
    if (kest::LineRenderer* line = mLine.Get()) {
        const InputController* controller = InputController::instance.Get();
        const kest::Vec2 input = controller ? controller->input : kest::Vec2(0);
        line->SetPositionCount(2);
        line->SetPosition(0, blob);
        line->SetPosition(1, kest::Input::Current().PointerHeld() ? blob + kest::Vec3(input.x, 0, input.y) : blob);
        line->startColor = line->endColor = AimLineColor(input);
    }
    if (paint)
        if (Painter* painter = mPainter.Get()) painter->RaycastDown(true);
}

void PlayerController::Throw() {
    kest::Rigidbody* body = mRigidbody.Get();
    const InputController* controller = InputController::instance.Get();
    if (!body || !controller) return;
    body->AddForce(force * kest::Vec3(controller->input.x, 0, controller->input.y), kest::ForceMode::Force);
}

void PlayerController::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<PlayerController>("PlayerController")
        .Field("force", &PlayerController::force)
        .Field("paint", &PlayerController::paint);
}
