/*
 * Keeps tweens in a pool of reusable slots, steps the running ones on each Update, and removes
 * them in two stages. Retire marks a slot dead and changes its generation, which makes its handles
 * stale at once; Recycle later drops it from the running list and Release returns it to the free
 * list. The gap between the two lets callbacks kill or create tweens while a loop is still using
 * the list. Builders and handles reach a slot through LiveSlot, so a stale handle changes nothing.
 */
#include "runtime/tween/TweenService.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/tween/TweenState.h"

namespace kest {

using detail::EndTolerance;
using detail::InvokeCallback;
using detail::NoSlot;
using detail::SequenceItem;

namespace detail {
// Exceptions end here, so one failing callback cannot cut short the pass over the other tweens.
void InvokeCallback(const std::function<void()>& fn, const char* what) {
    if (!fn) return;
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(Str("A tween's ", what, " callback threw: ", e.what()));
    } catch (...) {
        Log::Error(Str("A tween's ", what, " callback threw a non-standard exception"));
    }
}
}  // namespace detail

namespace {

// t is not held to 0..1, because back and elastic easing overshoot: from 0 to 10 at 1.1 gives 11.
template <typename T>
T Interpolate(const T& a, const T& b, float t) {
    return a + (b - a) * t;
}
template <>
Color Interpolate(const Color& a, const Color& b, float t) {
    return LerpUnclamped(a, b, t);
}


}  // namespace

uint32_t TweenService::State::Allocate() {
    uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    Slot& s = slots[index];
    s.life = Slot::Life::Alive;
    // During an Update this lands beyond the count taken at its start, so a tween made in a
    // callback waits for the next Update.
    running.push_back(index);
    ++liveCount;
    return index;
}

void TweenService::State::Retire(uint32_t index) {
    Slot& s = slots[index];
    // A second call does nothing, which keeps liveCount and the generation right when a tween is
    // stopped from its own callback.
    if (s.life != Slot::Life::Alive) return;
    s.life = Slot::Life::Dead;
    // Generation 0 belongs to empty handles, so the counter skips it when it wraps round.
    if (++s.generation == 0) s.generation = 1;
    // A tween inside a sequence was already taken off the count when AddToSequence accepted it.
    if (!s.inSequence) --liveCount;
    for (const SequenceItem& item : s.items) {
        if (item.tween != NoSlot) Retire(item.tween);
    }
}

void TweenService::State::Release(uint32_t index) {
    Slot& s = slots[index];
    // Children go first, while the item list that names them is still intact.
    for (const SequenceItem& item : s.items) {
        if (item.tween != NoSlot) Release(item.tween);
    }
    // A fresh Slot, except that the id string and the item vector keep their capacity for the
    // next tween, and the generation carries on so old handles stay stale.
    const uint32_t generation = s.generation;
    std::vector<SequenceItem> items = std::move(s.items);
    std::string id = std::move(s.id);
    items.clear();
    id.clear();
    s = Slot{};
    s.generation = generation;
    s.items = std::move(items);
    s.id = std::move(id);
    freeSlots.push_back(index);
}

// Compacts the list in place and keeps its order: 4, 7, 9 with 7 dead becomes 4, 9. It moves
// entries, so it must not run while a loop is walking the list.
void TweenService::State::Recycle() {
    size_t kept = 0;
    for (uint32_t index : running) {
        Slot& s = slots[index];
        if (s.life == Slot::Life::Dead && !s.inSequence) {
            Release(index);
        } else if (s.life == Slot::Life::Alive && !s.inSequence) {
            running[kept++] = index;
        }
        // A tween moved into a sequence leaves the list; its sequence releases it.
    }
    running.resize(kept);
}

// Reads the start value through the getter. On false the caller must drop the tween: StepTween and
// Finish retire it, while a sequence marks the child broken.
bool TweenService::State::CaptureStart(Slot& s) {
    s.started = true;
    try {
        std::visit(
            [](auto& ch) {
                if constexpr (!std::is_same_v<std::decay_t<decltype(ch)>, std::monostate>)
                    ch.start = ch.get();
            },
            s.channel);
        return true;
    } catch (const std::exception& e) {
        Log::Error(Str("A tween's getter threw: ", e.what(), "; the tween was stopped"));
    } catch (...) {
        Log::Error("A tween's getter threw a non-standard exception; the tween was stopped");
    }
    return false;
}

// True means only that the setter did not throw. It may still have killed the tween, so callers
// check the generation or life before going on.
bool TweenService::State::WriteValue(Slot& s, float fraction) {
    const float eased = EaseProgress(s.ease, fraction);
    try {
        std::visit(
            [eased](auto& ch) {
                if constexpr (!std::is_same_v<std::decay_t<decltype(ch)>, std::monostate>) {
                    ch.set(Interpolate(ch.start, ch.end, eased));
                }
            },
            s.channel);
        return true;
    } catch (const std::exception& e) {
        Log::Error(Str("A tween's setter threw: ", e.what(), "; the tween was stopped"));
    } catch (...) {
        Log::Error("A tween's setter threw a non-standard exception; the tween was stopped");
    }
    return false;
}

float TweenService::State::FractionAt(const Slot& s, float t) {
    // A zero duration cannot be divided by, so the answer is where the last loop ends; an endless
    // tween counts as being in its first loop.
    if (s.duration <= 0) return s.Reversed(s.Finite() ? s.loops - 1 : 0) ? 0.0f : 1.0f;
    float loop = std::floor(t / s.duration);
    // At the very end the division gives one loop too many. With duration 2 and one loop, t = 2
    // gives loop 1 and would jump back to fraction 0; held to loop 0 it gives 1.
    if (s.Finite()) loop = std::min(loop, static_cast<float>(s.loops - 1));
    const float fraction = Clamp01((t - loop * s.duration) / s.duration);
    // With duration 2 and two yoyo loops, t = 2.5 is a quarter into the second loop, which runs
    // backwards, so the result is 0.75.
    return s.Reversed(static_cast<int>(loop)) ? 1.0f - fraction : fraction;
}

float TweenService::State::FinalFraction(const Slot& s) {
    // An endless tween has no last loop, so completing it goes to the end value.
    if (!s.Finite()) return 1.0f;
    return s.Reversed(s.loops - 1) ? 0.0f : 1.0f;
}

void TweenService::State::StepTween(uint32_t index, float dt) {
    Slot& s = slots[index];
    const uint32_t generation = s.generation;
    if (!s.ConsumeDelay(dt)) return;
    // The getter is read only once the delay is over, so the tween starts from the value as it
    // stands then.
    if (!s.started && !CaptureStart(s)) return Retire(index);
    s.time += dt;
    bool done = false;
    if (s.Finite()) {
        // Rounding can leave the clock just short of the end; the tolerance avoids an extra tiny
        // step, and snapping to the span makes the last write use the exact final fraction.
        done = s.time >= s.Span() - EndTolerance;
        if (done) s.time = s.Span();
    } else if (s.duration > 0 && s.time >= 2 * s.duration) {
        // Keep the clock small (and the yoyo parity right) however long it runs.
        s.time = std::fmod(s.time, 2 * s.duration);
    }
    if (!WriteValue(s, FractionAt(s, s.time))) return Retire(index);
    // If the setter killed this tween, neither callback may run.
    if (s.generation != generation) return;
    InvokeCallback(s.onUpdate, "on-update");
    if (s.generation != generation || !done) return;
    // Retired before on-complete, so the callback sees an inactive handle and cannot complete the
    // tween a second time.
    Retire(index);
    InvokeCallback(s.onComplete, "on-complete");
}

// Skips any delay or time left. The order matches a normal last step: write the final value,
// retire, then call on-complete.
void TweenService::State::Finish(uint32_t index) {
    Slot& s = slots[index];
    if (s.life != Slot::Life::Alive) return;
    if (s.TargetGone()) return Retire(index);
    if (s.isSequence) {
        FinishSequenceChildren(s);
    } else {
        // A tween still in its delay has no start value yet, and the write below needs one.
        if (!s.started && !CaptureStart(s)) return Retire(index);
        if (!WriteValue(s, FinalFraction(s))) return Retire(index);
    }
    if (s.life != Slot::Life::Alive) return;  // a setter stopped it
    Retire(index);
    InvokeCallback(s.onComplete, "on-complete");
}

void TweenService::State::Stop(uint32_t index, bool complete) {
    if (complete) {
        Finish(index);
    } else {
        Retire(index);
    }
}

// ---- TweenService ---------------------------------------------------------------------------------

TweenService::TweenService() : state(std::make_unique<State>()) {}
TweenService::~TweenService() = default;

TweenBuilder TweenService::Create(detail::TweenChannelVariant&& channel, float duration) {
    // Checked before a slot is taken, so a refused call leaves the pool untouched and returns an
    // empty builder whose settings do nothing.
    const bool complete = std::visit(
        [](const auto& ch) {
            if constexpr (std::is_same_v<std::decay_t<decltype(ch)>, std::monostate>) {
                return false;
            } else {
                return ch.get && ch.set;
            }
        },
        channel);
    if (!complete) {
        Log::Error("TweenService::To needs both a getter and a setter; no tween was made");
        return {};
    }
    const uint32_t index = state->Allocate();
    Slot& s = state->slots[index];
    s.channel = std::move(channel);
    // A NaN, infinite or negative duration becomes 0, which FractionAt handles without dividing.
    s.duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
    return TweenBuilder(this, index, s.generation);
}

SequenceBuilder TweenService::Sequence() {
    const uint32_t index = state->Allocate();
    Slot& s = state->slots[index];
    s.isSequence = true;
    return SequenceBuilder(this, index, s.generation);
}

void TweenService::Update(float gameDeltaSeconds, float realDeltaSeconds) {
    // A nested call would step tweens twice in one frame, including the one whose callback is
    // running.
    if (state->updating) {
        Log::Error("TweenService::Update was called from inside a tween callback; the call was skipped");
        return;
    }
    const float game = std::isfinite(gameDeltaSeconds) ? std::max(0.0f, gameDeltaSeconds) : 0.0f;
    const float real = std::isfinite(realDeltaSeconds) ? std::max(0.0f, realDeltaSeconds) : 0.0f;
    state->updating = true;
    {
        State::Walk walk(*state);
        // The count is fixed here and entries are read by index, because callbacks may append to
        // the list and move its storage.
        const size_t count = state->running.size();
        for (size_t i = 0; i < count; ++i) {
            const uint32_t index = state->running[i];
            Slot& s = state->slots[index];
            // An earlier callback in this pass may have killed this tween or moved it into a
            // sequence; its entry stays listed until the next recycle.
            if (s.life != Slot::Life::Alive || s.inSequence) continue;
            // Checked before the delta, so a tween whose target is gone is dropped even while its
            // clock stands still.
            if (s.TargetGone()) {
                state->Retire(index);
                continue;
            }
            const float dt = s.clock == UpdateClock::Real ? real : game;
            // A stopped clock skips the step altogether, so on-update does not fire either.
            if (dt <= 0) continue;
            if (s.isSequence) {
                state->StepSequence(index, dt);
            } else {
                state->StepTween(index, dt);
            }
        }
    }
    state->updating = false;
}

int TweenService::KillAll(bool complete) {
    return state->StopWhere(complete, [](const Slot&) { return true; });
}

int TweenService::KillById(std::string_view id, bool complete) {
    return state->StopWhere(complete, [id](const Slot& s) { return s.id == id; });
}

int TweenService::KillByTarget(const Ref<Object>& target, bool complete) {
    const Object* object = target.Get();
    // Without this, a null object would compare equal to every target that has been destroyed and
    // stop those tweens.
    if (!object) return 0;
    return state->StopWhere(complete,
                            [object](const Slot& s) { return s.hasTarget && s.target.Get() == object; });
}

// A handle made at generation 3 stops matching as soon as Retire moves the slot to 4, whether or
// not the slot has been reused.
TweenService::Slot* TweenService::LiveSlot(const TweenHandle& handle) const {
    if (handle.service != this || handle.generation == 0 || handle.index >= state->slots.size())
        return nullptr;
    Slot& s = state->slots[handle.index];
    if (s.life != Slot::Life::Alive || s.generation != handle.generation) return nullptr;
    return &s;
}

bool TweenService::IsActive(const TweenHandle& handle) const {
    return LiveSlot(handle) != nullptr;
}

bool TweenService::Kill(const TweenHandle& handle, bool complete) {
    Slot* s = LiveSlot(handle);
    if (!s) return false;
    // The sequence's timeline still refers to this slot, so the child is retired and released
    // together with it.
    if (s->inSequence) {
        Log::Warning("Kill: this tween plays inside a sequence; kill the sequence instead");
        return false;
    }
    // Held across the stop, because on-complete runs inside it and may itself create or kill
    // tweens.
    State::Walk walk(*state);
    state->Stop(handle.index, complete);
    return true;
}

int TweenService::ActiveCount() const {
    return state->liveCount;
}

size_t TweenService::PoolCapacity() const {
    return state->slots.size();
}

// ---- handles and builders -------------------------------------------------------------------------

bool TweenHandle::IsActive() const {
    return service && service->IsActive(*this);
}

bool TweenHandle::Kill(bool complete) const {
    return service && service->Kill(*this, complete);
}

void TweenHandle::ApplyTarget(Ref<Object> target) const {
    if (auto* s = service ? service->LiveSlot(*this) : nullptr) {
        s->target = target;
        // Kept apart from the reference so that a tween that never had a target is not mistaken
        // for one whose target was destroyed.
        s->hasTarget = !target.IsNone();
    }
}

void TweenHandle::ApplyId(std::string_view id) const {
    if (auto* s = service ? service->LiveSlot(*this) : nullptr) s->id.assign(id);
}

void TweenHandle::ApplyLoops(int loops, LoopType type) const {
    if (auto* s = service ? service->LiveSlot(*this) : nullptr) {
        // The count is stored as -1 or at least 1: 0 becomes 1 and -5 becomes -1.
        s->loops = loops == 0 ? 1 : (loops < 0 ? -1 : loops);
        s->loopType = type;
    }
}

void TweenHandle::ApplyClock(UpdateClock clock) const {
    if (auto* s = service ? service->LiveSlot(*this) : nullptr) s->clock = clock;
}

void TweenHandle::ApplyDelay(float seconds) const {
    if (auto* s = service ? service->LiveSlot(*this) : nullptr) {
        s->delay = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
        // Before the start, a new delay restarts the wait in full: setting 3 when 1 of 2 seconds
        // has passed waits another 3. Once started, the countdown is left alone.
        if (!s->started) s->delayLeft = s->delay;
    }
}

void TweenHandle::ApplyOnComplete(std::function<void()> fn) const {
    if (auto* s = service ? service->LiveSlot(*this) : nullptr) s->onComplete = std::move(fn);
}

void TweenHandle::ApplyOnUpdate(std::function<void()> fn) const {
    if (auto* s = service ? service->LiveSlot(*this) : nullptr) s->onUpdate = std::move(fn);
}

TweenBuilder& TweenBuilder::SetEase(Ease ease) {
    // WriteValue reads the ease on every write, so a change during play shows from the next step.
    if (auto* s = service ? service->LiveSlot(*this) : nullptr) s->ease = ease;
    return *this;
}

}  // namespace kest
