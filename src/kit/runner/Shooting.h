// The runner kit's shot: ShootRaycast casts one ray from its source along its aim (with a muzzle copy
// each time), DamageRaycast hands its damage to what the ray hits, and ShootRaycastSequence plays the
// shot once as a timed sequence (the "Shoot" animation, a wait, the shot, a wait, the animation again).
#pragma once

#include <cstdint>

#include "kit/sequences/Sequence.h"
#include "runtime/core/Component.h"
#include "runtime/physics/PhysicsTypes.h"

namespace kest {
class Animator;
class ObjectTemplate;
class Transform;
}  // namespace kest

class ShootRaycast : public kest::Component {
public:
    kest::Ref<kest::ObjectTemplate> muzzleTemplate;
    kest::Ref<kest::Transform> muzzleContainer;
    kest::Ref<kest::Transform> directionSource;
    kest::Ref<kest::Transform> shootingSource;
    float range = 20;
    uint32_t layerMask = 0xffffffffu;
    float damage = 1;

    void Execute();

protected:
    virtual void OnRaycastHit(const kest::RaycastHit& hit) = 0;
};

// A shot that hands `damage` to the IDamageable it hits.
class DamageRaycast : public ShootRaycast {
protected:
    void OnRaycastHit(const kest::RaycastHit& hit) override;
};

class ShootRaycastSequence : public SequencePlayer {
public:
    kest::Ref<kest::Animator> animator;
    kest::Ref<ShootRaycast> shootRaycast;
    float preShootAnimDelay = 0.2f;
    float postShootAnimDelay = 0.2f;

protected:
    void AddSteps() override;
};
