// AnimationSystem<T>: the one runner of job class T (an IAnimationJob with a constructor without
// arguments). It is made on the first NewAnimation, lives until the program ends, and registers with
// the animation module (KestTemplate::Animation), which steps it every frame; when that module is
// replaced it registers again with the new one on its next NewAnimation.
//
// Jobs are pooled: NewAnimation takes an idle job (or makes one), a finished, stopped or cleared job is
// Clear()ed and goes back to the pool. Running jobs are kept unordered: removal swaps in the last one.
// Steady state allocates nothing once the lists have grown to the peak number of jobs.
//
// Re-entrancy: a job's step may start jobs of any class (they are appended and first stepped on the
// next frame) and may stop jobs. Clear walks a detached copy of the running list, so jobs started by a
// completing job keep running. Main thread only.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <typeinfo>
#include <vector>

#include "root/KestTemplate.h"
#include "runtime/core/Log.h"
#include "ui/AnimationModule.h"
#include "ui/IAnimationJob.h"
#include "ui/IAnimationSystem.h"

namespace KestTemplateNamespace {

template <typename T>
class AnimationSystem final : public IAnimationSystem {
    static_assert(std::is_base_of_v<IAnimationJob, T>, "AnimationSystem<T> runs IAnimationJob classes");

public:
    static constexpr int DEFAULT_CAPACITY = 4;

    // Factor applied to the frame time.
    float animationSpeed = 1;

    // A job from the pool, already running; fill its fields at once.
    static T& NewAnimation() {
        if (!instance) instance.reset(new AnimationSystem(DEFAULT_CAPACITY, 1.0f));
        instance->EnsureRegistered();
        return instance->NewAnimationInternal();
    }

    // Stops every running job whose target is `animatedObject`; with completion, valid ones finish first.
    static void StopAnimation(const kest::Object* animatedObject, bool completeAnimations) {
        if (instance) instance->StopAnimationInternal(animatedObject, completeAnimations);
    }

    // The runner, or null before the first job of this class.
    static AnimationSystem* Instance() { return instance.get(); }

    void Execute(float deltaTime) override {
        const float d = animationSpeed * deltaTime;
        for (size_t i = animations.size(); i-- > 0;) {
            if (i >= animations.size()) continue;  // a step stopped several jobs
            T* job = animations[i].get();
            if (job->Execute(d)) continue;
            // The step may have stopped or moved jobs, this one included: find it again.
            if (i < animations.size() && animations[i].get() == job) {
                RemoveAnimationAt(i, false);
            } else if (size_t at = IndexOf(job); at != npos) {
                RemoveAnimationAt(at, false);
            }
        }
    }

    T& NewAnimationInternal() {
        std::unique_ptr<T> job;
        if (!animationsPool.empty()) {
            job = std::move(animationsPool.back());
            animationsPool.pop_back();
        } else {
            job = std::make_unique<T>();
        }
        T& ref = *job;
        animations.push_back(std::move(job));
        return ref;
    }

    void StopAnimationInternal(const kest::Object* animatedObject, bool completeAnimations) {
        if (!animatedObject) return;
        for (size_t i = animations.size(); i-- > 0;) {
            if (i >= animations.size()) continue;
            if (animations[i]->CheckAnimatedObject(animatedObject)) RemoveAnimationAt(i, completeAnimations);
        }
    }

    // Takes the job out of the running list first, so what its completion does (stop or start jobs)
    // never sees it running.
    void RemoveAnimationAt(size_t index, bool completeAnimation) {
        if (index >= animations.size()) return;
        std::unique_ptr<T> job = std::move(animations[index]);
        animations[index] = std::move(animations.back());
        animations.pop_back();
        Retire(std::move(job), completeAnimation);
    }

    void PopulatePool(int capacity) {
        while (static_cast<int>(animationsPool.size()) < capacity)
            animationsPool.push_back(std::make_unique<T>());
    }

    void Clear(bool invalidAnimationsOnly, bool completeAnimations) override {
        if (invalidAnimationsOnly) {
            for (size_t i = animations.size(); i-- > 0;) {
                if (i >= animations.size()) continue;
                if (!animations[i]->IsValid()) RemoveAnimationAt(i, completeAnimations);  // never completed
            }
            return;
        }
        std::vector<std::unique_ptr<T>> taken;
        taken.swap(animations);
        animations.reserve(taken.capacity());
        for (size_t i = taken.size(); i-- > 0;) Retire(std::move(taken[i]), completeAnimations);
    }

    void DetachFromModule() override {
        Clear(false, false);
        if (AnimationModule* m = module.Get()) m->UnregisterAnimationSystem(this);
        module.Reset();
    }

    size_t RunningCount() const { return animations.size(); }
    size_t PoolCount() const { return animationsPool.size(); }
    // Running jobs in list order (which is not start order once jobs have ended).
    const std::vector<std::unique_ptr<T>>& Running() const { return animations; }

private:
    static constexpr size_t npos = static_cast<size_t>(-1);

    AnimationSystem(int initialCapacity, float speed) : animationSpeed(speed) {
        const int c = std::max(0, initialCapacity);
        animations.reserve(static_cast<size_t>(c));
        animationsPool.reserve(static_cast<size_t>(c));
        PopulatePool(c);
        EnsureRegistered();
    }

    void EnsureRegistered() {
        AnimationModule* current = KestTemplate::Animation.Get();
        if (module.Get() == current && (current || reportedMissingModule)) return;
        if (!current) {
            reportedMissingModule = true;
            kest::Log::Error(kest::Str("AnimationSystem<", typeid(T).name(),
                                       ">: no animation module exists; its jobs will not run"));
            return;
        }
        if (AnimationModule* old = module.Get()) old->UnregisterAnimationSystem(this);
        current->RegisterAnimationSystem(this);
        module = kest::Ref<AnimationModule>(current);
        reportedMissingModule = false;
    }

    void Retire(std::unique_ptr<T> job, bool complete) {
        if (complete && job->IsValid()) job->Execute(std::numeric_limits<float>::infinity());
        job->Clear();
        animationsPool.push_back(std::move(job));
    }

    size_t IndexOf(const T* job) const {
        for (size_t i = 0; i < animations.size(); ++i)
            if (animations[i].get() == job) return i;
        return npos;
    }

    static inline std::unique_ptr<AnimationSystem> instance;

    std::vector<std::unique_ptr<T>> animations;
    std::vector<std::unique_ptr<T>> animationsPool;
    kest::Ref<AnimationModule> module;
    bool reportedMissingModule = false;
};

}  // namespace KestTemplateNamespace
