// IAnimationJob: one short timed task (a fade, a delayed activation, ...) run by the AnimationSystem of
// its class. A job is pooled: its creator takes it from AnimationSystem<T>::NewAnimation and fills its
// fields at once; the runner steps it each frame in real time until Execute answers false, and calls
// Clear before it goes back to the pool. Job classes have a constructor without arguments.
#pragma once

namespace kest {
class Object;
}

namespace KestTemplateNamespace {

class IAnimationJob {
public:
    virtual ~IAnimationJob() = default;
    // Advances by deltaTime seconds; true while the job goes on. Positive infinity asks the job to
    // finish at once. Must cope with targets that were destroyed (do nothing and answer false).
    virtual bool Execute(float deltaTime) = 0;
    // Whether this job works on `animatedObject` (stopping jobs by target). Null matches nothing.
    virtual bool CheckAnimatedObject(const kest::Object* animatedObject) const = 0;
    // Whether the objects the job works on still exist.
    virtual bool IsValid() const = 0;
    // Drops every reference before the job goes back to the pool.
    virtual void Clear() = 0;
};

}  // namespace KestTemplateNamespace
