#include "games/paint/AimGuide.h"

#include <algorithm>

#include "games/paint/InputController.h"
#include "games/paint/PlayerControllerSoftbody.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Transform.h"
#include "runtime/input/Input.h"
#include "runtime/render/LineRenderer.h"

void AimGuide::LateUpdate() {
    kest::LineRenderer* bar = line.Get();
    if (!bar) return;
    const PlayerControllerSoftbody* thrower = GetComponent<PlayerControllerSoftbody>();
    const InputController* controller = InputController::instance.Get();
    const kest::Vec3 blob = GetTransform().Position();
    const kest::Vec2 input = controller ? controller->input : kest::Vec2(0);
    const float limit = thrower ? thrower->maxInputForce : 0.0f;
    const kest::Vec2 thrown = glm::clamp(input, kest::Vec2(-limit), kest::Vec2(limit));
    const bool held = kest::Input::Current().PointerHeld();
    bar->SetPositionCount(2);
    bar->SetPosition(0, blob);
    bar->SetPosition(1, held ? blob + kest::Vec3(thrown.x, 0, thrown.y) : blob);
    bar->startColor = bar->endColor = AimLineColor(input);
}

void AimGuide::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<AimGuide>("AimGuide").Field("line", &AimGuide::line);
}
