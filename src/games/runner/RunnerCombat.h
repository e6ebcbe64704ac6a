// The runner's combat: RunnerGunner starts the player's target search and, on the first target found
// while the level plays, aims the gun and lets its shot sequence run once; RunnerTarget dies (its
// object goes, five coins are granted) when shot. Both belong to a runner level.
#pragma once

#include "kit/runner/RunnerPieces.h"
#include "runtime/core/Component.h"
#include "runtime/core/Object.h"

namespace kest {
class Transform;
}  // namespace kest

class RunnerGunner : public kest::Component {
public:
    kest::Ref<SearcherBehavior> searcher;
    kest::Ref<ShootRaycastSequence> shot;
    kest::Ref<kest::Transform> aim;

    void Start() override;
    // Keeps the gun on the target while the shot sequence runs (the runner moves meanwhile).
    void Update() override;
    bool Fired() const { return fired; }

private:
    bool fired = false;
    kest::Ref<DamageableUnit> target;
};

class RunnerTarget : public DamageableUnit {
public:
    void TakeDamage(float damage) override;
};
