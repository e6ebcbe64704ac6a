/*
 * Moves timers and step lists forward by the frame time. A SequencePlayer fills its sequence in
 * Awake, starts it in Start and ticks it in Update until it completes, then disables itself. One
 * sequence tick either ticks the current step or moves on and starts the next, so a new step gets
 * its first tick one call later.
 */
#include "kit/sequences/Sequence.h"

#include "runtime/anim/Animator.h"
#include "runtime/core/Log.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Time.h"

void Timer::Tick(float deltaTime) {
    if (stopped || !IsRunning) return;
    Duration -= deltaTime;
    if (Duration <= 0) {
        // After expiry, Start alone does not revive the timer, because Tick also returns while
        // stopped is set. Restart clears both conditions.
        IsRunning = false;
        stopped = true;
    }
}

void Timer::Stop() {
    IsRunning = false;
    stopped = true;
}

void Timer::Restart() {
    IsRunning = true;
    stopped = false;
    Duration = baseDuration;
}

bool Sequence::AddStep(std::unique_ptr<IStep> step) {
    if (running) {
        kest::Log::Error("INVALID_SEQUENCE_OP: steps can only be added before the sequence starts");
        return false;
    }
    if (!step) return false;
    _Steps.push_back(std::move(step));
    return true;
}

void Sequence::Begin() {
    _CurrentIndex = 0;
    complete = false;
    // Stays true after completion too, so AddStep keeps refusing from here on.
    running = true;
    if (_Steps.empty()) {
        complete = true;
        return;
    }
    _Steps.front()->Start();
}

void Sequence::Start() {
    Begin();
}

void Sequence::Restart() {
    // Steps are reset before Begin starts the first one; the other way round, a first wait would
    // lose its running timer.
    Reset();
    Begin();
}

void Sequence::Reset() {
    for (auto& step : _Steps) step->Reset();
}

IStep* Sequence::CurrentStep() const {
    return _CurrentIndex >= 0 && static_cast<size_t>(_CurrentIndex) < _Steps.size()
               ? _Steps[static_cast<size_t>(_CurrentIndex)].get()
               : nullptr;
}

void Sequence::Tick(float deltaTime) {
    if (!running || complete) return;
    IStep* step = CurrentStep();
    if (step && !step->IsComplete()) {
        step->Tick(deltaTime);
        return;
    }
    ++_CurrentIndex;
    if (IStep* next = CurrentStep()) {
        next->Start();
        return;
    }
    // The index is now one past the last step, so CurrentStep returns null until Begin sets it
    // back to 0.
    if (autoRestart)
        Restart();
    else
        complete = true;
}

void BoolAnimation::Apply() {
    if (kest::Animator* a = animator.Get()) a->SetBool(key, true);
}

void ExecuteAction::Start() {
    if (action) action();
}

void WaitForDuration::Tick(float deltaTime) {
    timer.Tick(deltaTime);
    if (timer.Stopped()) complete = true;
}

void WaitForDuration::Reset() {
    complete = false;
    // The new timer has the full duration but is not running until the step's Start.
    timer = Timer(timer.baseDuration);
}

void SequencePlayer::Awake() {
    AddSteps();
    if (sequence.StepCount() == 0)
        kest::Log::Warning(kest::Str("SequencePlayer on '", GetSceneObject().Name(),
                                     "': the sequence has no steps; it completes at once"));
}

void SequencePlayer::Start() {
    sequence.Start();
}

void SequencePlayer::Update() {
    sequence.Tick(kest::Time::DeltaTime());
    if (sequence.IsComplete()) SetEnabled(false);
}
