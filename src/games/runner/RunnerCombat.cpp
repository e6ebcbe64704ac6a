#include "games/runner/RunnerCombat.h"

#include <vector>

#include "games/runner/RunnerLevel.h"
#include "root/KestTemplate.h"
#include "runtime/core/Log.h"
#include "runtime/core/SceneObject.h"
#include "shop/ShopModule.h"

void RunnerGunner::Start() {
    SearcherBehavior* s = searcher.Get();
    if (!s || !shot) {
        kest::Log::Warning(
            kest::Str("RunnerGunner on '", GetSceneObject().Name(), "': searcher and shot must be set"));
        return;
    }
    kest::Ref<RunnerGunner> self(this);
    s->StartSearch<DamageableUnit>(
        [self](const std::vector<DamageableUnit*>& found) {
            RunnerGunner* g = self.Get();
            if (!g || g->fired || found.empty()) return;
            const RunnerLevel* level = RunnerLevel::instance.Get();
            if (!level || !level->Playing()) return;
            g->fired = true;
            g->target = kest::Ref<DamageableUnit>(found.front());
            g->Update();
            if (ShootRaycastSequence* seq = g->shot.Get()) seq->SetEnabled(true);
        },
        8);
}

void RunnerGunner::Update() {
    const DamageableUnit* t = target.Get();
    kest::Transform* a = aim.Get();
    if (t && a && t->GetSceneObject().ActiveInHierarchy()) a->LookAt(t->GetTransform().Position());
}

void RunnerTarget::TakeDamage(float damage) {
    DamageableUnit::TakeDamage(damage);
    if (KestTemplateNamespace::ShopModule* shop = KestTemplate::Shop.Get()) shop->IncrementCoins(5, true);
    GetSceneObject().SetActive(false);
}
