/*
 * Steps the registered runners with unscaled frame time and clears their jobs on scene changes.
 * The list holds plain pointers it does not own, and runners may join or leave it while it is
 * being walked, so the loops go backwards by index and check the bound again.
 */
#include "ui/AnimationModule.h"

#include <algorithm>

#include "runtime/core/Runtime.h"

namespace KestTemplateNamespace {

AnimationModule::AnimationModule() {
    animationSystems.reserve(8);
}

void AnimationModule::OnEnable() {
    // A nonzero id means a listener is already installed; adding another would overwrite the id
    // needed to remove the first.
    if (sceneListenerId != 0) return;
    kest::Ref<AnimationModule> self(this);
    sceneListenerId = kest::Runtime::Current().AddSceneChangedListener(
        [self](const kest::SceneInfo&, const kest::SceneInfo&) {
            if (self) self->Clear(POOL_INVALID_ANIMATIONS_ON_SCENE_CHANGE);
        });
}

void AnimationModule::OnDisable() {
    if (sceneListenerId == 0) return;
    kest::Runtime::Current().RemoveSceneChangedListener(sceneListenerId);
    sceneListenerId = 0;
}

void AnimationModule::OnDestroy() {
    OnDisable();
    // Walk a copy: a runner's detachment unregisters it from this list.
    const auto systems = animationSystems;
    for (IAnimationSystem* s : systems) s->DetachFromModule();
    animationSystems.clear();
}

void AnimationModule::Update() {
    const float dt = kest::Runtime::Current().time.unscaledDeltaTime;
    // Written as a negation so that a NaN frame time is skipped along with zero and negative ones.
    if (!(dt > 0)) return;
    // By index from the end: a runner created during a step is appended and waits for the next frame.
    for (size_t i = animationSystems.size(); i-- > 0;) {
        // With four runners, if the step at 3 unregisters two, the size is 2, so index 2 is
        // skipped and 1 runs next.
        if (i >= animationSystems.size()) continue;
        animationSystems[i]->Execute(dt);
    }
}

void AnimationModule::RegisterAnimationSystem(IAnimationSystem* system) {
    if (system) animationSystems.push_back(system);
}

void AnimationModule::UnregisterAnimationSystem(IAnimationSystem* system) {
    if (!system) return;
    auto it = std::find(animationSystems.begin(), animationSystems.end(), system);
    if (it != animationSystems.end()) animationSystems.erase(it);
}

void AnimationModule::Clear(bool invalidAnimationsOnly) {
    for (size_t i = animationSystems.size(); i-- > 0;) {
        if (i >= animationSystems.size()) continue;
        // Runners finish valid jobs before pooling them, so passing false for
        // invalidAnimationsOnly completes running jobs; invalid ones are dropped unfinished.
        animationSystems[i]->Clear(invalidAnimationsOnly, true);
    }
}

}  // namespace KestTemplateNamespace
