// Damage in the runner kit: what can take damage (IDamageable, with the template's lifecycle base
// KestDamageableBehaviour and its player and unit forms), the marker of a damage source (IDamager),
// and the hazard that hands out damage when something damageable enters its trigger volume
// (DamageOnCollision). The player's death announces the level's failure to the lifecycle hub.
// Lifetime and order: trigger reactions run after a physics step (never inside it) and may destroy
// their own object (deferred to the end of the frame).
#pragma once

#include "base/KestBehaviour.h"
#include "runtime/core/Component.h"
#include "runtime/core/Math.h"

namespace kest {
class Collider;
class ObjectTemplate;
class Transform;
}  // namespace kest

class IDamager {
public:
    virtual ~IDamager() = default;
};
class IDamageable {
public:
    virtual ~IDamageable() = default;
    virtual void TakeDamage(float damage) = 0;
};

class KestDamageableBehaviour : public KestBehaviour, public IDamageable {
public:
    // The base versions report that the derived class does not handle this form.
    void TakeDamage(float damage) override;
    virtual void TakeDamage(float damage, kest::Vec3 point);
    virtual void TakeDamage(float damage, kest::Vec3 point, IDamager* damageSource);
    int DamageCount() const { return damageCount; }

protected:
    int damageCount = 0;
};

class RunnerAnimator;

// The player: dies (animator death trigger) and announces the level's failure.
class DamageablePlayer : public KestDamageableBehaviour {
public:
    using KestDamageableBehaviour::TakeDamage;
    void TakeDamage(float damage) override;
};

// Any other unit: only dies.
class DamageableUnit : public KestDamageableBehaviour {
public:
    using KestDamageableBehaviour::TakeDamage;
    void TakeDamage(float damage) override;
};

class DamageOnCollision : public kest::Component {
public:
    bool destroySelf = false;
    kest::Ref<kest::ObjectTemplate> effectTemplate;
    kest::Ref<kest::Transform> effectContainer;

    void OnTriggerEnter(kest::Collider& other) override;
};
