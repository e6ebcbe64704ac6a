// Animator drivers of the kit. AnimatorBehavior is a base component for character scripts: it
// cross-fades to states with three standard transition lengths, plays a state followed by a second
// one, and hands back a pooled handle (AnimationTween) per played state, on which the caller hangs
// callbacks that run every frame while the state plays and once when its time is up. RunnerAnimator
// is a thin facade over the runner character's four parameters (Speed, ActionSpeed, Jump, Die).
//
// Timing: a handle's return is scheduled through DelayManager (game time) after the length of the
// state being left, read at the moment of the call (the cross-fade takes effect at the animator's
// next update). When that length is 0 (no state, an empty clip) the handle returns at the end of the
// next frame instead of staying out for ever. A level change cancels every pending delayed call: the
// handles out at that moment stay out (their component goes with the scene anyway).
// Update callbacks may start new plays: the per-frame walk is by index over the live list.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/KestBehaviour.h"
#include "kit/SimplePool.h"
#include "runtime/core/CallbackList.h"
#include "runtime/core/Component.h"

namespace kest {
class Animator;
class FieldRegistry;
}  // namespace kest

class AnimatorBehavior : public KestBehaviour {
public:
    enum class AnimationTransition : int32_t { Short = 0, Normal = 1, Long = 2 };

    class AnimationTween {
    public:
        int32_t Hash = 0;
        int32_t Layer = 0;

        void Play(int32_t hash, int32_t layer);
        void Update() {
            if (!_onUpdateCallback.Empty()) _onUpdateCallback.Invoke();
        }
        void Kill() {
            if (!_killCallback.Empty()) _killCallback.Invoke();
        }
        AnimationTween* AddKillCallback(std::function<void()> callback);
        AnimationTween* OnUpdate(std::function<void()> onUpdate);

    private:
        friend class AnimatorBehavior;
        kest::CallbackList<> _killCallback;
        kest::CallbackList<> _onUpdateCallback;
        bool returnNextFrame = false;
    };
    using TweenPtr = std::shared_ptr<AnimationTween>;

    float A_TRANSITION_SHORT = 0.1f;
    float A_TRANSITION_NORMAL = 0.25f;
    float A_TRANSITION_LONG = 0.5f;

    void Awake() override;
    void Update() override;

    void SetTrigger(int32_t hash);
    template <typename T>
    void Set(int32_t hash, T value);

    // None without an animator.
    AnimationTween* Play(int32_t stateHash, int32_t stateLayer = 0, float transition = 0.25f);
    AnimationTween* Play(int32_t stateHash, AnimationTransition transition, int32_t stateLayer = 0);
    // The first state's handle twice: the second state's handle is made when the first one's time is up.
    std::pair<AnimationTween*, AnimationTween*> Play(int32_t firstStateHash, int32_t secondStateHash,
                                                     int32_t firstStateLayer, int32_t secondStateLayer,
                                                     float transition = 0.25f);
    std::pair<AnimationTween*, AnimationTween*> Play(int32_t firstStateHash, int32_t secondStateHash,
                                                     AnimationTransition transition,
                                                     int32_t firstStateLayer = 0,
                                                     int32_t secondStateLayer = 0);
    float GetTransitionDuration(AnimationTransition transition) const;

    size_t FreeTweenCount() const { return _animationTweens ? _animationTweens->Count() : 0; }
    size_t OutTweenCount() const { return _popedAnimationTweens.size(); }

protected:
    kest::Ref<kest::Animator> _animator;

private:
    void SetParameter(int32_t hash, bool value);
    void SetParameter(int32_t hash, int32_t value);
    void SetParameter(int32_t hash, float value);
    float CurrentStateLength(int32_t layer) const;
    void Return(AnimationTween* tween);
    std::unique_ptr<SimplePool<TweenPtr>> _animationTweens;
    std::vector<TweenPtr> _popedAnimationTweens;
};

// Bool, 32-bit integer and float parameters; any other T does nothing.
template <typename T>
void AnimatorBehavior::Set(int32_t hash, T value) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_same_v<T, float>)
        SetParameter(hash, value);
    else
        (void)hash, (void)value;
}

class ExampleAnimatorBehavior : public AnimatorBehavior {
public:
    const int32_t A_HASH_TRIGGER_JUMP;
    const int32_t A_HASH_BOOL_RUNNING;
    const int32_t A_HASH_STATE_IDLE;
    const int32_t A_HASH_STATE_DANCE;

    ExampleAnimatorBehavior();
    void Start() override { DoDance(); }
    void DoJump() { SetTrigger(A_HASH_TRIGGER_JUMP); }
    void ChangeRunning(bool value) { Set<bool>(A_HASH_BOOL_RUNNING, value); }
    // Dances then idles; when the dance is over the level is announced as completed.
    void DoDance();
};

class RunnerAnimator : public kest::Component {
public:
    kest::Ref<kest::Animator> animator;

    float Speed() const;
    void SetSpeed(float value);
    float ActionSpeed() const;
    void SetActionSpeed(float value);
    void SetJump(bool status);
    void SetDead();
    void Awake() override;
};

class HCCharacterAnimator : public kest::Component {};

void RegisterAnimatorDriverTypes(kest::FieldRegistry& r);
