#include "games/paint/LandingShake.h"

#include <algorithm>

#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/render/Camera.h"

namespace {
constexpr uint64_t kShakeSeedSalt = 0x5ea4eull;
}

LandingShake* LandingShake::On(kest::Camera* camera) {
    if (!camera) return nullptr;
    if (auto* shake = camera->GetComponent<LandingShake>()) return shake;
    return &camera->GetSceneObject().AddComponent<LandingShake>();
}

void LandingShake::Awake() {
    random.Seed(kest::Runtime::Current().random.SeedValue() ^ kShakeSeedSalt);
}

void LandingShake::Kick(float m) {
    m = std::clamp(m, 0.0f, MAX_MAGNITUDE);
    const float now = left > 0 ? magnitude * left / DURATION : 0.0f;
    if (m <= now) return;
    magnitude = m;
    left = DURATION;
}

void LandingShake::LateUpdate() {
    auto* camera = GetComponent<kest::Camera>();
    if (!camera) return;
    if (left <= 0) {
        camera->drawOffset = kest::Vec3(0);
        return;
    }
    const float dt = kest::Runtime::Current().time.deltaTime;
    left = std::max(left - dt, 0.0f);
    const float m = magnitude * left / DURATION;
    const kest::Quat turn = GetTransform().Rotation();
    camera->drawOffset = turn * kest::Vec3(random.Range(-m, m), random.Range(-m, m), 0);
}

void LandingShake::OnDisable() {
    if (auto* camera = GetComponent<kest::Camera>()) camera->drawOffset = kest::Vec3(0);
    left = 0;
}

void LandingShake::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<LandingShake>("LandingShake");
}
