#include "games/paint/Thrower.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "games/paint/InputController.h"
#include "games/paint/Level.h"
#include "games/paint/Painter.h"
#include "games/paint/ThrowerLook.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/input/Input.h"
#include "runtime/physics/Collider.h"
#include "runtime/render/LineRenderer.h"
#include "runtime/render/ParticleEffect.h"

namespace {
constexpr const char* kHoleTag = "Hole";

// The thrower copy that holds `blob`: its parent object, or the blob's own object when it was made
// without one.
void DestroyThrowerCopy(kest::Component& blob) {
    kest::Transform* parent = blob.GetTransform().Parent();
    kest::Runtime::Current().Destroy(parent ? parent->GetSceneObject() : blob.GetSceneObject());
}
}  // namespace

kest::Color AimLineColor(kest::Vec2 input) {
    const float k = std::min((std::fabs(input.x) + std::fabs(input.y)) / 5.0f, 1.0f);
    return {k, 1 - k, 0, 1};
}

void Thrower::FindLineAndPainter() {
    mLine = kest::Ref<kest::LineRenderer>(GetComponent<kest::LineRenderer>());
    mPainter = kest::Ref<Painter>(GetComponent<Painter>());
}

bool Thrower::ListenForReleases() {
    InputController* input = InputController::instance.Get();
    if (!input) return false;
    inputArea = kest::Ref<InputController>(input);
    kest::Ref<Thrower> self(this);
    realeseListener = input->realese.AddListener([self](kest::Vec2 pull) {
        if (Thrower* thrower = self.Get()) thrower->Throw(pull);
    });
    return true;
}

kest::Vec2 Thrower::AreaPull() const {
    const InputController* input = inputArea.Get();
    return input ? input->input : kest::Vec2(0);
}

void Thrower::OnDestroy() {
    if (InputController* input = inputArea.Get(); input && realeseListener)
        input->realese.RemoveListener(realeseListener);
    realeseListener = 0;
}

void Thrower::DrawAimLine(kest::Vec3 blob) const {
    kest::LineRenderer* line = mLine.Get();
    if (!line) return;
    const kest::Vec2 input = AreaPull();
    const bool held = kest::Input::Current().PointerHeld();
    line->SetPositionCount(2);
    line->SetPosition(0, blob);
    line->SetPosition(1, held ? blob + kest::Vec3(input.x, 0, input.y) : blob);
    line->startColor = line->endColor = AimLineColor(input);
}

void Thrower::Thrown() {
    if (ThrowerLook* look = GetComponent<ThrowerLook>()) look->Thrown();
}

void Thrower::SetColor(kest::Color c) {
    ThrowerLook::Ensure(*this).SetColor(c);
    if (Painter* painter = mPainter.Get()) painter->brushColor = c;
    std::vector<kest::ParticleEffect*> effects;
    GetSceneObject().GetComponentsInChildren(effects, true);
    for (kest::ParticleEffect* effect : effects) effect->startColor = c;
}

void Thrower::OnTriggerEnter(kest::Collider& other) {
    if (!other.CompareTag(kHoleTag)) return;
    move = false;
    if (ThrowerLook* look = GetComponent<ThrowerLook>()) look->Fell();
    kest::Ref<Thrower> self(this);
    Delay(RESPAWN_DELAY, [self] {
        if (Thrower* thrower = self.Get()) thrower->ReSpawn();
    });
}

void Thrower::ReSpawn() {
    if (Level* level = Level::instance.Get()) {
        if (IsComputer())
            level->SpawnAI();
        else
            level->SpawnPlayer();
    }
    DestroyThrowerCopy(*this);
}

kest::RoutineHandle Thrower::Delay(float waitTime, std::function<void()> onComplete) {
    return StartRoutine(kest::CallAfter(waitTime, std::move(onComplete)));
}

void PlayerThrower::Start() {
    ListenForReleases();
}

void PlayerThrower::Throw() {
    Throw(AreaPull());
}
