// The runner's speed power-up: SpeedBoost, a timed speed-up of the runner's forward movement, and
// RunnerPowerUpPickup, the track object that hands one to the player's PowerUpUser once.
// Lifetime: the pickup belongs to its level; the boost is owned by the PowerUpUser while it runs.
#pragma once

#include <string>

#include "kit/features/PowerUps.h"
#include "kit/runner/RunnerPieces.h"
#include "runtime/core/Component.h"
#include "runtime/core/Object.h"

namespace kest {
class Collider;
}  // namespace kest

// The runner's forward speed times `factor` while it lasts.
class SpeedBoost : public IPowerUp {
public:
    SpeedBoost(kest::Ref<SimpleTransformMovement> movement, float factor, float seconds);
    std::string EffectText() const override;
    void OnLoad() override;
    void OnUnload() override;
    bool Stopped() const override { return timer.Stopped(); }
    void Tick(float deltaTime) override { timer.Tick(deltaTime); }
    void Restart() override { timer.Restart(); }
    bool Equals(const IPowerUp& other) const override {
        return dynamic_cast<const SpeedBoost*>(&other) != nullptr;
    }
    bool Active() const { return loaded; }

private:
    kest::Ref<SimpleTransformMovement> movement;
    float factor;
    Timer timer;
    float baseSpeed = 0;
    bool loaded = false;
};

class RunnerPowerUpPickup : public kest::Component {
public:
    float factor = 1.5f;
    float seconds = 3;
    void Awake() override;
    void OnTriggerEnter(kest::Collider& other) override;

private:
    bool taken = false;
};
