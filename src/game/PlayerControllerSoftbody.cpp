#include "game/PlayerControllerSoftbody.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/InputController.h"
#include "game/Level.h"
#include "game/Painter.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/input/Input.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/SoftBody.h"
#include "runtime/render/Camera.h"
#include "runtime/render/LineRenderer.h"
#include "runtime/render/ParticleEffect.h"
#include "runtime/ui/Text.h"

namespace {
constexpr const char* kHoleTag = "Hole";

kest::Routine DelayRoutine(float seconds, std::function<void()> onComplete) {
    co_await kest::WaitSeconds{seconds};
    if (onComplete) onComplete();
}
}  // namespace

kest::Color AimLineColor(kest::Vec2 input) {
    const float k = std::min((std::fabs(input.x) + std::fabs(input.y)) / 5.0f, 1.0f);
    return {k, 1 - k, 0, 1};
}

void ColorParticleEffects(kest::Component& owner, kest::Color c) {
    std::vector<kest::ParticleEffect*> effects;
    owner.GetSceneObject().GetComponentsInChildren(effects, true);
    for (kest::ParticleEffect* effect : effects) effect->startColor = c;
}

kest::RoutineHandle DelayOn(kest::Component& owner, float seconds, std::function<void()> onComplete) {
    return owner.StartRoutine(DelayRoutine(seconds, std::move(onComplete)));
}

void DestroyThrowerCopy(kest::Component& blob) {
    kest::Transform* parent = blob.GetTransform().Parent();
    kest::Runtime::Current().Destroy(parent ? parent->GetSceneObject() : blob.GetSceneObject());
}

void PlayerControllerSoftbody::Awake() {
    softBody = kest::Ref<kest::SoftBody>(GetComponentInParent<kest::SoftBody>());
    mLine = kest::Ref<kest::LineRenderer>(GetComponent<kest::LineRenderer>());
    mPainter = kest::Ref<Painter>(GetComponent<Painter>());
    if (kest::Text* label = GetComponentInChildren<kest::Text>(true)) youText = kest::Ref<kest::Transform>(&label->GetTransform());
}

void PlayerControllerSoftbody::Start() {
    InputController* input = InputController::instance.Get();
    if (!input) return;  // a scene without an input area: the blob paints but is never thrown
    kest::Ref<PlayerControllerSoftbody> self(this);
    realeseListener = input->realese.AddListener([self] {
        if (PlayerControllerSoftbody* thrower = self.Get()) thrower->Throw();
    });
}

void PlayerControllerSoftbody::OnDestroy() {
    if (InputController* input = InputController::instance.Get(); input && realeseListener)
        input->realese.RemoveListener(realeseListener);
    realeseListener = 0;
}

void PlayerControllerSoftbody::Update() {
    const kest::Vec3 blob = GetTransform().Position();
    if (kest::LineRenderer* line = mLine.Get()) {
        const InputController* controller = InputController::instance.Get();
        const kest::Vec2 input = controller ? controller->input : kest::Vec2(0);
        const bool held = kest::Input::Current().PointerHeld();
        line->SetPositionCount(2);
        line->SetPosition(0, blob);
        line->SetPosition(1, held ? blob + kest::Vec3(input.x, 0, input.y) : blob);
        line->startColor = line->endColor = AimLineColor(input);
    }
    if (kest::Transform* label = youText.Get()) {
        // The main camera is looked up by tag over the whole scene; keep it while it lives.
        if (!mainCamera) mainCamera = kest::Ref<kest::Camera>(kest::Camera::Main());
        if (const kest::Camera* cam = mainCamera.Get())
            label->LookAlong(label->Position() - cam->GetTransform().Position(), kest::Vec3(0, 1, 0));
        label->SetPosition(blob + kest::Vec3(0, 1, 0));
    }
    if (Painter* painter = mPainter.Get()) painter->RaycastDown(true);
}

void PlayerControllerSoftbody::Throw() {
    if (!move) return;
    kest::SoftBody* body = softBody.Get();
    const InputController* controller = InputController::instance.Get();
    if (!body || !controller) return;
    const kest::Vec2 input = controller->input;
    const float x = std::clamp(input.x, -maxInputForce, maxInputForce) * forceDuplicator;
    const float z = std::clamp(input.y, -maxInputForce, maxInputForce) * forceDuplicator;
    body->ApplyImpulse({x, 0, z});
}

void PlayerControllerSoftbody::SetColor(kest::Color c) {
    if (Painter* painter = mPainter.Get()) painter->brushColor = c;
    ColorParticleEffects(*this, c);
}

void PlayerControllerSoftbody::OnTriggerEnter(kest::Collider& other) {
    if (!other.CompareTag(kHoleTag)) return;
    move = false;
    kest::Ref<PlayerControllerSoftbody> self(this);
    Delay(RESPAWN_DELAY, [self] {
        if (PlayerControllerSoftbody* thrower = self.Get()) thrower->ReSpawn();
    });
}

void PlayerControllerSoftbody::ReSpawn() {
    if (Level* level = Level::instance.Get()) level->SpawnPlayer();
    DestroyThrowerCopy(*this);
}

kest::RoutineHandle PlayerControllerSoftbody::Delay(float waitTime, std::function<void()> onComplete) {
    return DelayOn(*this, waitTime, std::move(onComplete));
}

void PlayerControllerSoftbody::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<PlayerControllerSoftbody>("PlayerControllerSoftbody")
        .Field("maxInputForce", &PlayerControllerSoftbody::maxInputForce)
        .Field("forceDuplicator", &PlayerControllerSoftbody::forceDuplicator)
        .Field("move", &PlayerControllerSoftbody::move);
}
