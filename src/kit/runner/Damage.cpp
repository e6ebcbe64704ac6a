#include "kit/runner/Damage.h"

#include "kit/animation/AnimatorBehavior.h"
#include "runtime/assets/ObjectTemplate.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/physics/Collider.h"

namespace {
RunnerAnimator* AnimatorOf(const kest::Component& c) {
    return c.GetComponent<RunnerAnimator>();
}
}  // namespace

void DamageOnCollision::OnTriggerEnter(kest::Collider& other) {
    if (GetSceneObject().IsBeingDestroyed()) return;
    IDamageable* target = other.GetSceneObject().GetComponent<IDamageable>();
    if (!target) return;
    target->TakeDamage(1);
    if (const kest::ObjectTemplate* effect = effectTemplate.Get()) effect->Instantiate(effectContainer.Get());
    if (destroySelf) kest::Runtime::Current().Destroy(GetSceneObject());
}

void KestDamageableBehaviour::TakeDamage(float) {
    kest::Log::Error(kest::Str(GetSceneObject().Name(), ": TakeDamage(damage) is not implemented"));
}
void KestDamageableBehaviour::TakeDamage(float, kest::Vec3) {
    kest::Log::Error(kest::Str(GetSceneObject().Name(), ": TakeDamage(damage, point) is not implemented"));
}
void KestDamageableBehaviour::TakeDamage(float, kest::Vec3, IDamager*) {
    kest::Log::Error(
        kest::Str(GetSceneObject().Name(), ": TakeDamage(damage, point, source) is not implemented"));
}

void DamageablePlayer::TakeDamage(float) {
    ++damageCount;
    if (RunnerAnimator* a = AnimatorOf(*this)) a->SetDead();
    KestBehaviour::TriggerLevelFinished(false);
}

void DamageableUnit::TakeDamage(float) {
    ++damageCount;
    if (RunnerAnimator* a = AnimatorOf(*this)) a->SetDead();
}
