// Step sequences and timers: a frame-driven scripting kit. A Sequence runs its steps one after
// another, starting each once and ticking it every frame until it reports completion; a Timer counts
// a duration down; SequencePlayer is the component that builds a sequence at creation (AddSteps) and
// ticks it every frame until it completes, then disables itself.
//
// Rules of order: a step spends at least two ticks in a sequence (the tick in which it reports
// completion, and the one in which the sequence moves on and starts the next step). Steps can only be
// added before the first Start: AddStep on a running sequence is refused with the logged message
// "INVALID_SEQUENCE_OP" and adds nothing. A sequence with no steps completes as soon as it starts.
// A restart resets every step that can be reset (waits wait again), so a repeated pass plays as the
// first did. Main thread only; the sequence owns its steps.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Object.h"

namespace kest {
class Animator;
class FieldRegistry;
}  // namespace kest

class IStep {
public:
    virtual ~IStep() = default;
    virtual bool IsComplete() const = 0;
    virtual void Start() = 0;
    virtual void Tick(float deltaTime) = 0;
    // Back to the state before Start, for a restarted sequence.
    virtual void Reset() {}
};

class ITimer {
public:
    virtual ~ITimer() = default;
    virtual bool Stopped() const = 0;
    virtual void Tick(float deltaTime) = 0;
    virtual void Restart() = 0;
};

class Timer : public ITimer {
public:
    explicit Timer(float duration) : Duration(duration), baseDuration(duration) {}

    bool IsRunning = false;
    bool stopped = false;
    float Duration;  // time still to run; keeps the negative remainder
    float baseDuration;

    bool Stopped() const override { return stopped; }
    void Start() { IsRunning = true; }
    void Tick(float deltaTime) override;
    void Stop();
    void Restart() override;
};

class Sequence : public IStep, public ITimer {
public:
    bool autoRestart = false;

    bool IsComplete() const override { return complete; }
    bool IsRunning() const { return running; }
    bool Stopped() const override { return false; }
    // False (logged "INVALID_SEQUENCE_OP") while the sequence is running; the list is unchanged.
    bool AddStep(std::unique_ptr<IStep> step);
    void Start() override;
    void Restart() override;
    void Tick(float deltaTime) override;
    void Reset() override;

    IStep* CurrentStep() const;
    int CurrentIndex() const { return _CurrentIndex; }
    size_t StepCount() const { return _Steps.size(); }

private:
    void Begin();
    bool complete = false;
    bool running = false;
    std::vector<std::unique_ptr<IStep>> _Steps;
    int _CurrentIndex = 0;
};

// A value applied to an animator: the animation half of PlayAnimation / StopAnimation.
class KestAnimation {
public:
    KestAnimation(kest::Ref<kest::Animator> animator, std::string key)
        : animator(animator), key(std::move(key)) {}
    virtual ~KestAnimation() = default;
    virtual void Apply() = 0;

protected:
    kest::Ref<kest::Animator> animator;
    std::string key;
};

// Sets the animator's bool parameter `key` to true (a missing animator is skipped).
class BoolAnimation : public KestAnimation {
public:
    using KestAnimation::KestAnimation;
    void Apply() override;
};

class ExecuteAction : public IStep {
public:
    explicit ExecuteAction(std::function<void()> action) : action(std::move(action)) {}
    bool IsComplete() const override { return complete; }
    void Start() override;
    void Tick(float) override { complete = true; }
    void Reset() override { complete = false; }

private:
    std::function<void()> action;
    bool complete = false;
};

class PlayAnimation : public IStep {
public:
    explicit PlayAnimation(std::shared_ptr<KestAnimation> animation) : animation(std::move(animation)) {}
    bool IsComplete() const override { return complete; }
    void Start() override {
        if (animation) animation->Apply();
    }
    void Tick(float) override { complete = true; }
    void Reset() override { complete = false; }

private:
    std::shared_ptr<KestAnimation> animation;
    bool complete = false;
};

// The animation type has only Apply, so the closing step applies it again.
class StopAnimation : public PlayAnimation {
public:
    using PlayAnimation::PlayAnimation;
};

// Waits `duration` seconds of game time (the frame time the sequence is ticked with).
class WaitForDuration : public IStep {
public:
    explicit WaitForDuration(float duration) : timer(duration) {}
    bool IsComplete() const override { return complete; }
    void Start() override { timer.Start(); }
    void Tick(float deltaTime) override;
    void Reset() override;
    const Timer& GetTimer() const { return timer; }

private:
    Timer timer;
    bool complete = false;
};

class SequencePlayer : public kest::Component {
public:
    void Awake() override;
    void Start() override;
    void Update() override;
    const Sequence& GetSequence() const { return sequence; }

protected:
    virtual void AddSteps() = 0;
    Sequence sequence;
};
