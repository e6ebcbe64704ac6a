// IAnimationSystem: what the animation module knows of a job runner (AnimationSystem<T>): step all its
// running jobs, and clear them. Runners register with the module themselves.
#pragma once

namespace KestTemplateNamespace {

class IAnimationSystem {
public:
    virtual ~IAnimationSystem() = default;
    virtual void Execute(float deltaTime) = 0;
    // invalidAnimationsOnly: drop only jobs whose targets are gone (they are never completed).
    // Otherwise every running job goes back to the pool, completed first when completeAnimations is set
    // and it is still valid.
    virtual void Clear(bool invalidAnimationsOnly, bool completeAnimations) = 0;
    // The module that steps this runner is going away: drop every job without completing it and
    // forget the registration, so the runner registers again with the next module.
    virtual void DetachFromModule() = 0;
};

}  // namespace KestTemplateNamespace
