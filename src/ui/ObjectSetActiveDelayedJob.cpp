/*
 * Counts a delay down in Execute and then sets the object's active state once.
 */
#include "ui/ObjectSetActiveDelayedJob.h"

#include "ui/AnimationSystem.h"

namespace KestTemplateNamespace {

ObjectSetActiveDelayedJob& ObjectSetActiveDelayedJob::Start(kest::SceneObject& target, bool activate,
                                                            float delay) {
    ObjectSetActiveDelayedJob& job = AnimationSystem<ObjectSetActiveDelayedJob>::NewAnimation();
    job.Initialize(target, activate, delay);
    return job;
}

bool ObjectSetActiveDelayedJob::Execute(float deltaTime) {
    kest::SceneObject* target = sceneObject.Get();
    if (!target) return false;  // its object is gone: nothing left to do
    t -= deltaTime;
    // A delay of 0.5 with 0.25 s steps switches on the second step; a delay of 0 or an infinite
    // step switches on the first.
    if (t > 0) return true;
    target->SetActive(shouldActivate);
    return false;
}

bool ObjectSetActiveDelayedJob::CheckAnimatedObject(const kest::Object* animatedObject) const {
    // Null is ruled out first, since a job whose object is gone also yields null and would match.
    return animatedObject && sceneObject.Get() == animatedObject;
}

}  // namespace KestTemplateNamespace
