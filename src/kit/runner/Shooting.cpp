#include "kit/runner/Shooting.h"

#include <algorithm>
#include <memory>

#include "kit/runner/Damage.h"
#include "runtime/anim/Animator.h"
#include "runtime/assets/ObjectTemplate.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsWorld.h"

void ShootRaycast::Execute() {
    if (const kest::ObjectTemplate* muzzle = muzzleTemplate.Get()) muzzle->Instantiate(muzzleContainer.Get());
    const kest::Transform* from = shootingSource.Get();
    const kest::Transform* aim = directionSource.Get();
    kest::PhysicsWorld* world = kest::PhysicsWorld::Current();
    if (!from || !aim || !world) return;
    kest::RaycastHit hit;
    if (world->Raycast(from->Position(), aim->Forward(), hit, range, layerMask)) OnRaycastHit(hit);
}

void DamageRaycast::OnRaycastHit(const kest::RaycastHit& hit) {
    kest::Collider* c = hit.GetCollider();
    if (!c) return;
    if (IDamageable* d = c->GetSceneObject().GetComponent<IDamageable>()) d->TakeDamage(damage);
}

void ShootRaycastSequence::AddSteps() {
    auto shoot = std::make_shared<BoolAnimation>(animator, "Shoot");
    kest::Ref<ShootRaycast> gun = shootRaycast;
    sequence.AddStep(std::make_unique<PlayAnimation>(shoot));
    sequence.AddStep(std::make_unique<WaitForDuration>(std::max(0.0f, preShootAnimDelay)));
    sequence.AddStep(std::make_unique<ExecuteAction>([gun] {
        if (ShootRaycast* g = gun.Get()) g->Execute();
    }));
    sequence.AddStep(std::make_unique<WaitForDuration>(std::max(0.0f, postShootAnimDelay)));
    sequence.AddStep(std::make_unique<StopAnimation>(shoot));
}
