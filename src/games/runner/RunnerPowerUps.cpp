#include "games/runner/RunnerPowerUps.h"

#include <cstdio>
#include <memory>

#include "runtime/core/Log.h"
#include "runtime/core/SceneObject.h"
#include "runtime/physics/Collider.h"

SpeedBoost::SpeedBoost(kest::Ref<SimpleTransformMovement> m, float f, float seconds)
    : movement(m), factor(f), timer(seconds) {
    timer.Start();
}

std::string SpeedBoost::EffectText() const {
    char text[32];
    std::snprintf(text, sizeof text, "SPEED x%.1f", static_cast<double>(factor));
    return text;
}

void SpeedBoost::OnLoad() {
    SimpleTransformMovement* m = movement.Get();
    if (!m || loaded) return;  // a re-add only restarts the timer
    loaded = true;
    baseSpeed = m->speed;
    m->speed = baseSpeed * factor;
}

void SpeedBoost::OnUnload() {
    if (SimpleTransformMovement* m = movement.Get(); m && loaded) m->speed = baseSpeed;
    loaded = false;
}

void RunnerPowerUpPickup::Awake() {
    if (!(seconds > 0) || !(factor > 0)) {
        kest::Log::Warning(kest::Str("RunnerPowerUpPickup on '", GetSceneObject().Name(), "': seconds ",
                                     seconds, " and factor ", factor,
                                     " must be above 0; the pickup gives nothing"));
        taken = true;
    }
}

void RunnerPowerUpPickup::OnTriggerEnter(kest::Collider& other) {
    if (taken || !other.CompareTag(Tags::PLAYER)) return;
    PowerUpUser* user = PowerUpUser::Instance();
    auto* movement = other.GetSceneObject().GetComponent<SimpleTransformMovement>();
    if (!user || !movement) return;
    taken = true;
    user->Add(std::make_shared<SpeedBoost>(kest::Ref<SimpleTransformMovement>(movement), factor, seconds));
    GetSceneObject().SetActive(false);
}
