// ObjectSetActiveDelayedJob: activates or deactivates a scene object after a delay of real time. The UI
// uses it to switch an element's object off once its hide transition has played; showing the element
// again stops the pending job (by target) first. Run by AnimationSystem<ObjectSetActiveDelayedJob>.
#pragma once

#include "runtime/core/Object.h"
#include "runtime/core/SceneObject.h"
#include "ui/IAnimationJob.h"

namespace KestTemplateNamespace {

class ObjectSetActiveDelayedJob : public IAnimationJob {
public:
    kest::Ref<kest::SceneObject> sceneObject;
    bool shouldActivate = false;
    float t = 0;  // seconds left

    void Initialize(kest::SceneObject& target, bool activate, float delay) {
        sceneObject = kest::Ref<kest::SceneObject>(&target);
        shouldActivate = activate;
        t = delay;
    }

    // Starts a job from the pool: `target` becomes (in)active after `delay` seconds.
    static ObjectSetActiveDelayedJob& Start(kest::SceneObject& target, bool activate, float delay);

    bool Execute(float deltaTime) override;
    bool CheckAnimatedObject(const kest::Object* animatedObject) const override;
    bool IsValid() const override { return static_cast<bool>(sceneObject); }
    void Clear() override { sceneObject.Reset(); }
};

}  // namespace KestTemplateNamespace
