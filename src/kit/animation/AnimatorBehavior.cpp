#include "kit/animation/AnimatorBehavior.h"

#include "base/DelayManager.h"
#include "kit/KitRecords.h"
#include "runtime/anim/Animator.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Log.h"
#include "runtime/core/SceneObject.h"

// A tween from the pool may still carry the listeners of its last play, so they are removed here.
// Callbacks must therefore be added after this call, as callers do on the pointer that the
// behaviour's Play returns.
void AnimatorBehavior::AnimationTween::Play(int32_t hash, int32_t layer) {
    Hash = hash;
    Layer = layer;
    _killCallback.RemoveAllListeners();
    _onUpdateCallback.RemoveAllListeners();
    returnNextFrame = false;
}

AnimatorBehavior::AnimationTween* AnimatorBehavior::AnimationTween::AddKillCallback(
    std::function<void()> callback) {
    _killCallback.AddListener(std::move(callback));
    return this;
}

AnimatorBehavior::AnimationTween* AnimatorBehavior::AnimationTween::OnUpdate(std::function<void()> onUpdate) {
    _onUpdateCallback.AddListener(std::move(onUpdate));
    return this;
}

// Until this has run there is no animator reference and no tween pool. Play tests the animator
// before it touches the pool, so an early call gives null.
void AnimatorBehavior::Awake() {
    KestBehaviour::Awake();
    _animator = kest::Ref<kest::Animator>(GetComponent<kest::Animator>());
    _animationTweens =
        std::make_unique<SimplePool<TweenPtr>>(5, [] { return std::make_shared<AnimationTween>(); });
    _popedAnimationTweens.reserve(8);
}

void AnimatorBehavior::Update() {
    // By index over the live list: an update callback may start another play.
    for (size_t i = 0; i < _popedAnimationTweens.size(); ++i) _popedAnimationTweens[i]->Update();
    // Finished tweens are removed in a second loop, after the update callbacks have run. The index
    // stays put after a Return because the erase moves the next tween into its place: with A, B, C
    // and B returned, C is now at index 1.
    for (size_t i = 0; i < _popedAnimationTweens.size();) {
        AnimationTween* t = _popedAnimationTweens[i].get();
        if (t->returnNextFrame) {
            Return(t);
            continue;
        }
        ++i;
    }
}

void AnimatorBehavior::SetTrigger(int32_t hash) {
    if (kest::Animator* a = _animator.Get()) a->SetTrigger(hash);
}
void AnimatorBehavior::SetParameter(int32_t hash, bool value) {
    if (kest::Animator* a = _animator.Get()) a->SetBool(hash, value);
}
void AnimatorBehavior::SetParameter(int32_t hash, int32_t value) {
    if (kest::Animator* a = _animator.Get()) a->SetInteger(hash, value);
}
void AnimatorBehavior::SetParameter(int32_t hash, float value) {
    if (kest::Animator* a = _animator.Get()) a->SetFloat(hash, value);
}

float AnimatorBehavior::CurrentStateLength(int32_t layer) const {
    const kest::Animator* a = _animator.Get();
    return a ? a->GetCurrentAnimatorStateInfo(layer).length : 0.0f;
}

// A tween that is not on the live list is ignored, so a second Return of the same play has no
// effect.
void AnimatorBehavior::Return(AnimationTween* tween) {
    for (size_t i = 0; i < _popedAnimationTweens.size(); ++i) {
        if (_popedAnimationTweens[i].get() != tween) continue;
        // This copy keeps the tween alive once the list has dropped its own reference.
        TweenPtr keep = _popedAnimationTweens[i];
        _popedAnimationTweens.erase(_popedAnimationTweens.begin() + static_cast<std::ptrdiff_t>(i));
        keep->returnNextFrame = false;
        // Killing comes after the removal and before the Push. A kill callback that starts another
        // play then gets a different tween from the pool, instead of resetting this one while it
        // is being killed.
        keep->Kill();
        _animationTweens->Push(std::move(keep));
        return;
    }
}

// Gives null without an animator. Otherwise the tween belongs to this behaviour and is reused for
// later plays, so callers should add their callbacks at once and not keep the pointer after the
// play has ended.
AnimatorBehavior::AnimationTween* AnimatorBehavior::Play(int32_t stateHash, int32_t stateLayer,
                                                         float transition) {
    kest::Animator* a = _animator.Get();
    if (!a) return nullptr;
    a->CrossFade(stateHash, transition, stateLayer);
    TweenPtr tween = _animationTweens->Pop();
    tween->Play(stateHash, stateLayer);
    _popedAnimationTweens.push_back(tween);
    const float length = CurrentStateLength(stateLayer);
    if (length > 0) {
        // The tween is captured as a raw pointer, which is touched only through a live behaviour;
        // if the behaviour has died, the call ends before using it.
        kest::Ref<AnimatorBehavior> self(this);
        AnimationTween* raw = tween.get();
        DelayManager::WaitAndInvoke(
            [self, raw] {
                if (AnimatorBehavior* b = self.Get()) b->Return(raw);
            },
            length);
    } else {
        // Returning the tween right here would end it before the caller could add callbacks. The
        // flag leaves it live until the next Update, which runs its update callbacks once and then
        // returns it.
        tween->returnNextFrame = true;
    }
    return tween.get();
}

// Layer and transition swap places compared with the overload above; the enumeration type is what
// selects this one.
AnimatorBehavior::AnimationTween* AnimatorBehavior::Play(int32_t stateHash, AnimationTransition transition,
                                                         int32_t stateLayer) {
    return Play(stateHash, stateLayer, GetTransitionDuration(transition));
}

// Plays the first state now and the second when the first is over. With a length of 1.2 the second
// starts after 1.2 seconds; with a length of 0 it starts when the first tween is killed, in the
// next Update.
std::pair<AnimatorBehavior::AnimationTween*, AnimatorBehavior::AnimationTween*> AnimatorBehavior::Play(
    int32_t firstStateHash, int32_t secondStateHash, int32_t firstStateLayer, int32_t secondStateLayer,
    float transition) {
    AnimationTween* first = Play(firstStateHash, firstStateLayer, transition);
    if (!first) return {nullptr, nullptr};
    const float length = CurrentStateLength(firstStateLayer);
    kest::Ref<AnimatorBehavior> self(this);
    auto second = [self, secondStateHash, secondStateLayer, transition] {
        if (AnimatorBehavior* b = self.Get()) b->Play(secondStateHash, secondStateLayer, transition);
    };
    if (length > 0)
        DelayManager::WaitAndInvoke(second, length);
    else
        first->AddKillCallback(second);
    // The second play has no tween yet, so both elements point to the first one, and callbacks
    // added through either belong to the first play.
    return {first, first};
}

std::pair<AnimatorBehavior::AnimationTween*, AnimatorBehavior::AnimationTween*> AnimatorBehavior::Play(
    int32_t firstStateHash, int32_t secondStateHash, AnimationTransition transition, int32_t firstStateLayer,
    int32_t secondStateLayer) {
    return Play(firstStateHash, secondStateHash, firstStateLayer, secondStateLayer,
                GetTransitionDuration(transition));
}

// Normal falls under the default case. The durations are registered fields, so each object can set
// its own.
float AnimatorBehavior::GetTransitionDuration(AnimationTransition transition) const {
    switch (transition) {
        case AnimationTransition::Short:
            return A_TRANSITION_SHORT;
        case AnimationTransition::Long:
            return A_TRANSITION_LONG;
        default:
            return A_TRANSITION_NORMAL;
    }
}

// The names are hashed once per object here, so later plays pass only the stored numbers.
ExampleAnimatorBehavior::ExampleAnimatorBehavior()
    : A_HASH_TRIGGER_JUMP(kest::Animator::StringToHash("Jump")),
      A_HASH_BOOL_RUNNING(kest::Animator::StringToHash("Running")),
      A_HASH_STATE_IDLE(kest::Animator::StringToHash("Idle")),
      A_HASH_STATE_DANCE(kest::Animator::StringToHash("Dance")) {}

void ExampleAnimatorBehavior::DoDance() {
    auto [dance, idle] = Play(A_HASH_STATE_DANCE, A_HASH_STATE_IDLE, AnimationTransition::Normal, 0, 0);
    (void)idle;
    // Null means there is no animator, and then neither callback is added, so the level is not
    // finished from here.
    if (!dance) return;
    dance->OnUpdate([] { kest::Log::Info("Dancing!"); })->AddKillCallback([] {
        KestBehaviour::TriggerLevelFinished(true);
    });
}

// Warns once at start-up because the methods below stay silent without an animator: setters do
// nothing and getters give 0.
void RunnerAnimator::Awake() {
    if (!animator)
        kest::Log::Warning(kest::Str("RunnerAnimator on '", GetSceneObject().Name(),
                                     "': no animator set; speed, jump and death are ignored"));
}

float RunnerAnimator::Speed() const {
    kest::Animator* a = animator.Get();
    return a ? a->GetFloat(Animations::SPEED) : 0.0f;
}
void RunnerAnimator::SetSpeed(float value) {
    if (kest::Animator* a = animator.Get()) a->SetFloat(Animations::SPEED, value);
}
float RunnerAnimator::ActionSpeed() const {
    kest::Animator* a = animator.Get();
    return a ? a->GetFloat(Animations::ACTION_SPEED) : 0.0f;
}
void RunnerAnimator::SetActionSpeed(float value) {
    // A negative value is only logged; it still reaches the animator.
    if (value < 0) kest::Log::Info("ActionSpeed smaller than 0");
    if (kest::Animator* a = animator.Get()) a->SetFloat(Animations::ACTION_SPEED, value);
}
// The jump is a bool and holds until it is set to false, whereas death is a trigger that needs no
// clearing call here.
void RunnerAnimator::SetJump(bool status) {
    if (kest::Animator* a = animator.Get()) a->SetBool(Animations::JUMP, status);
}
void RunnerAnimator::SetDead() {
    if (kest::Animator* a = animator.Get()) a->SetTrigger(Animations::DEAD);
}

// ExampleAnimatorBehavior names AnimatorBehavior as its base and adds no fields of its own; the
// base is registered first.
void RegisterAnimatorDriverTypes(kest::FieldRegistry& r) {
    r.AddComponentType<AnimatorBehavior>("AnimatorBehavior")
        .Field("A_TRANSITION_SHORT", &AnimatorBehavior::A_TRANSITION_SHORT)
        .Field("A_TRANSITION_NORMAL", &AnimatorBehavior::A_TRANSITION_NORMAL)
        .Field("A_TRANSITION_LONG", &AnimatorBehavior::A_TRANSITION_LONG);
    r.AddComponentType<ExampleAnimatorBehavior>("ExampleAnimatorBehavior").Base<AnimatorBehavior>();
    r.AddComponentType<RunnerAnimator>("RunnerAnimator").Field("animator", &RunnerAnimator::animator);
    r.AddComponentType<HCCharacterAnimator>("HCCharacterAnimator");
}
