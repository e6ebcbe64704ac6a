// AnimationModule: the template module that steps every animation job runner once per frame with the
// real (unscaled) frame time, so jobs run on while the game time scale is 0. Reached as
// KestTemplate::Animation; made and published by the template root. Runners register themselves on
// their first job (AnimationSystem<T>); the module walks them from the last registered to the first.
//
// While enabled it listens to the runtime's active-scene-changed notification and then drops the jobs
// whose targets were destroyed. When it is destroyed every registered runner drops its jobs (nothing
// would step them) and registers again with the next module. Main thread only.
#pragma once

#include <vector>

#include "runtime/core/Component.h"
#include "ui/IAnimationSystem.h"

namespace KestTemplateNamespace {

class AnimationModule : public kest::Component {
public:
    static constexpr bool POOL_INVALID_ANIMATIONS_ON_SCENE_CHANGE = true;

    AnimationModule();

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Template-internal: runners call these. Null is ignored; duplicates are not checked.
    void RegisterAnimationSystem(IAnimationSystem* system);
    // Removes the first occurrence.
    void UnregisterAnimationSystem(IAnimationSystem* system);
    // Clear(invalidAnimationsOnly, true) on every runner, last registered first.
    void Clear(bool invalidAnimationsOnly);

    const std::vector<IAnimationSystem*>& AnimationSystems() const { return animationSystems; }

private:
    std::vector<IAnimationSystem*> animationSystems;
    int sceneListenerId = 0;
};

}  // namespace KestTemplateNamespace
