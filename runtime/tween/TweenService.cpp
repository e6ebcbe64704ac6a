#include "runtime/tween/TweenService.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <exception>
#include <string>
#include <vector>

#include "runtime/core/Log.h"

namespace kest {
namespace {

constexpr uint32_t NoSlot = UINT32_MAX;
// Frame deltas summed in float land a hair either side of a tween's length (4 x 0.06 s against a
// 0.24 s tween); within this much of the end a tween counts as ended, rather than taking one more
// frame to write its last value.
constexpr float EndTolerance = 1e-5f;

template <typename T>
T Interpolate(const T& a, const T& b, float t) {
    return a + (b - a) * t;
}
template <>
Color Interpolate(const Color& a, const Color& b, float t) {
    return LerpUnclamped(a, b, t);
}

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

struct SequenceItem {
    float time = 0;           // start on the sequence's timeline
    uint32_t tween = NoSlot;  // the child slot, or NoSlot for a callback
    std::function<void()> callback;
};

}  // namespace

struct TweenService::Slot {
    enum class Life : uint8_t { Free, Alive, Dead };

    uint32_t generation = 1;
    Life life = Life::Free;
    bool isSequence = false;
    bool inSequence = false;  // owned by a sequence: not stepped on its own
    bool started = false;     // start value read (tweens) / first step taken (sequences)
    bool broken = false;      // a getter or setter threw inside a sequence: skipped from then on
    bool hasTarget = false;
    Ease ease = DefaultEase;
    LoopType loopType = LoopType::Restart;
    UpdateClock clock = UpdateClock::Game;
    int loops = 1;  // negative: for ever
    float duration = 0;
    float delay = 0;      // as set; inside a sequence, the offset of the tween's start
    float delayLeft = 0;  // what is left of it when playing on its own
    float time = 0;       // seconds played after the delay (wrapped for endless tweens)
    Ref<Object> target;
    std::string id;
    detail::TweenChannelVariant channel;
    std::function<void()> onComplete;
    std::function<void()> onUpdate;

    // Sequences only.
    std::vector<SequenceItem> items;
    float cursor = 0;        // end of what was appended, intervals included
    float lastItemTime = 0;  // where Join puts the next item
    int loopIndex = 0;
    float loopElapsed = 0;
    bool freshLoop = true;  // the next pass includes its start time

    bool Finite() const { return loops > 0; }
    bool TargetGone() const { return hasTarget && target.IsNone(); }
    bool Reversed(int loop) const { return loopType == LoopType::Yoyo && (loop % 2) != 0; }
    // Seconds one full play takes, all loops (a tween inside a sequence plays endless loops once).
    float Span() const { return std::max(0.0f, duration) * static_cast<float>(Finite() ? loops : 1); }
};

struct TweenService::State {
    std::deque<Slot> slots;  // a deque keeps every slot in place while callbacks add more
    std::vector<uint32_t> freeSlots;
    std::vector<uint32_t> running;  // top-level tweens and sequences, in creation order
    int liveCount = 0;
    int walkDepth = 0;  // > 0 while callbacks may run; slots are recycled only at depth 0
    bool updating = false;

    // Held by every walk that may run callbacks. Slots retired meanwhile are recycled when the
    // outermost walk ends, so no std::function is destroyed while it runs and no index in `running`
    // comes to name a new tween mid-pass.
    struct Walk {
        State& state;
        explicit Walk(State& s) : state(s) { ++state.walkDepth; }
        ~Walk() {
            if (--state.walkDepth == 0) state.Recycle();
        }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;
    };

    uint32_t Allocate() {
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
        running.push_back(index);
        ++liveCount;
        return index;
    }

    // Ends a slot's life now (handles read inactive at once); its memory waits for Recycle.
    void Retire(uint32_t index) {
        Slot& s = slots[index];
        if (s.life != Slot::Life::Alive) return;
        s.life = Slot::Life::Dead;
        if (++s.generation == 0) s.generation = 1;
        if (!s.inSequence) --liveCount;
        for (const SequenceItem& item : s.items) {
            if (item.tween != NoSlot) Retire(item.tween);
        }
    }

    // Returns a dead slot to the free list, clearing everything it held but keeping capacity.
    void Release(uint32_t index) {
        Slot& s = slots[index];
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

    void Recycle() {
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

    // ---- plain tweens ---------------------------------------------------------------------------

    // Reads the start value; false (and logged) when the getter throws.
    bool CaptureStart(Slot& s) {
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

    // Writes the value at time fraction `fraction` of one loop (yoyo already folded in).
    bool WriteValue(Slot& s, float fraction) {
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

    // Time fraction `t` seconds into the play (0 <= t <= Span() for finite tweens).
    static float FractionAt(const Slot& s, float t) {
        if (s.duration <= 0) return s.Reversed(s.Finite() ? s.loops - 1 : 0) ? 0.0f : 1.0f;
        float loop = std::floor(t / s.duration);
        if (s.Finite()) loop = std::min(loop, static_cast<float>(s.loops - 1));
        const float fraction = Clamp01((t - loop * s.duration) / s.duration);
        return s.Reversed(static_cast<int>(loop)) ? 1.0f - fraction : fraction;
    }

    // The fraction the tween's final loop ends on; an endless tween ends as one forward loop does.
    static float FinalFraction(const Slot& s) {
        if (!s.Finite()) return 1.0f;
        return s.Reversed(s.loops - 1) ? 0.0f : 1.0f;
    }

    void StepTween(uint32_t index, float dt) {
        Slot& s = slots[index];
        const uint32_t generation = s.generation;
        if (s.delayLeft > 0) {
            s.delayLeft -= dt;
            if (s.delayLeft > 0) return;
            dt = -s.delayLeft;
            s.delayLeft = 0;
        }
        if (!s.started && !CaptureStart(s)) return Retire(index);
        s.time += dt;
        bool done = false;
        if (s.Finite()) {
            done = s.time >= s.Span() - EndTolerance;
            if (done) s.time = s.Span();
        } else if (s.duration > 0 && s.time >= 2 * s.duration) {
            // Keep the clock small (and the yoyo parity right) however long it runs.
            s.time = std::fmod(s.time, 2 * s.duration);
        }
        if (!WriteValue(s, FractionAt(s, s.time))) return Retire(index);
        if (s.generation != generation) return;
        InvokeCallback(s.onUpdate, "on-update");
        if (s.generation != generation || !done) return;
        Retire(index);
        InvokeCallback(s.onComplete, "on-complete");
    }

    // ---- sequences ------------------------------------------------------------------------------

    float ItemEnd(const SequenceItem& item) const {
        if (item.tween == NoSlot) return item.time;
        const Slot& child = slots[item.tween];
        return item.time + child.delay + child.Span();
    }

    // Items stay sorted by start time (equal times in the order added): where children overlap on
    // one property the later-starting one writes last and wins.
    void InsertItem(Slot& sequence, SequenceItem item) {
        auto at = std::upper_bound(sequence.items.begin(), sequence.items.end(), item.time,
                                   [](float t, const SequenceItem& other) { return t < other.time; });
        sequence.items.insert(at, std::move(item));
    }

    // The earliest callback time or child end strictly between from and to, or `to` when none is.
    float NextEventBetween(const Slot& sequence, float from, float to) const {
        float next = to;
        for (const SequenceItem& item : sequence.items) {
            const float at = ItemEnd(item);
            if (at > from && at < next) next = at;
        }
        return next;
    }

    float SequenceLength(const Slot& sequence) const {
        float length = sequence.cursor;
        for (const SequenceItem& item : sequence.items) length = std::max(length, ItemEnd(item));
        return length;
    }

    // Plays a child tween at `local` seconds into its own play.
    void TouchChild(uint32_t childIndex, float local, bool completes) {
        Slot& c = slots[childIndex];
        const uint32_t generation = c.generation;
        if (c.broken || c.TargetGone()) return;
        if (!c.started && !CaptureStart(c)) {
            c.broken = true;
            return;
        }
        if (!WriteValue(c, FractionAt(c, local))) {
            c.broken = true;
            return;
        }
        if (c.generation != generation) return;
        InvokeCallback(c.onUpdate, "on-update");
        if (completes && c.generation == generation) InvokeCallback(c.onComplete, "on-complete");
    }

    // Moves the sequence's playhead from `from` to `to` on its timeline (backwards when to < from),
    // touching every child whose span the move overlaps. `inclusive` also counts items at exactly
    // `from` (the first pass of a loop). False when the sequence was killed by a callback.
    bool SequencePass(uint32_t index, float from, float to, bool inclusive) {
        const uint32_t generation = slots[index].generation;
        const size_t count = slots[index].items.size();  // items cannot be added once playing
        if (to >= from) {
            for (size_t i = 0; i < count; ++i) {
                const SequenceItem& item = slots[index].items[i];
                if (item.tween == NoSlot) {
                    const bool reached = item.time > from || (inclusive && item.time == from);
                    if (reached && item.time <= to) InvokeCallback(item.callback, "sequence");
                } else {
                    const float start = item.time + slots[item.tween].delay;
                    const float end = ItemEnd(item);
                    const bool entered = from < end || (inclusive && from <= end);
                    if (to >= start && entered)
                        TouchChild(item.tween, std::clamp(to - start, 0.0f, end - start), to >= end);
                }
                if (slots[index].generation != generation) return false;
            }
            return true;
        }
        // Backwards (second half of a yoyo loop): later items first, so where children overlap the
        // earlier one has the last word, mirroring the forward pass.
        for (size_t i = count; i-- > 0;) {
            const SequenceItem& item = slots[index].items[i];
            if (item.tween == NoSlot) continue;
            const float start = item.time + slots[item.tween].delay;
            const float end = ItemEnd(item);
            const bool entered = from > start || (inclusive && from >= start);
            if (to <= end && entered)
                TouchChild(item.tween, std::clamp(to - start, 0.0f, end - start), false);
            if (slots[index].generation != generation) return false;
        }
        return true;
    }

    // Plays from..to of the current loop (in loop-elapsed seconds). Going forwards the span is cut at
    // every callback and child end inside it, so those fire in timeline order even when one frame
    // crosses several.
    bool PlayLoopSpan(uint32_t index, bool reversed, float length, float from, float to, bool inclusive) {
        if (reversed) return SequencePass(index, length - from, length - to, inclusive);
        for (;;) {
            const float cut = NextEventBetween(slots[index], from, to);
            if (!SequencePass(index, from, cut, inclusive)) return false;
            if (cut >= to) return true;
            from = cut;
            inclusive = false;
        }
    }

    void StepSequence(uint32_t index, float dt) {
        Slot& s = slots[index];
        const uint32_t generation = s.generation;
        if (s.delayLeft > 0) {
            s.delayLeft -= dt;
            if (s.delayLeft > 0) return;
            dt = -s.delayLeft;
            s.delayLeft = 0;
        }
        s.started = true;
        const float length = SequenceLength(s);
        float remaining = dt;
        bool done = false;
        for (;;) {
            const bool reversed = s.Reversed(s.loopIndex);
            const float from = s.loopElapsed;
            float to = from + remaining;
            const bool endsLoop = to >= length - EndTolerance;
            if (endsLoop) {
                remaining = std::max(0.0f, to - length);
                to = length;
            }
            const bool inclusive = s.freshLoop;
            s.freshLoop = false;
            s.loopElapsed = to;
            if (!PlayLoopSpan(index, reversed, length, from, to, inclusive)) return;
            if (!endsLoop) break;
            if (s.Finite() && s.loopIndex + 1 >= s.loops) {
                done = true;
                break;
            }
            // Endless sequences only need the loop's parity.
            s.loopIndex = s.Finite() ? s.loopIndex + 1 : (s.loopIndex + 1) % 2;
            s.loopElapsed = 0;
            s.freshLoop = true;
            // Nothing left of this step for the new loop; it starts (inclusively) on the next one. This
            // also stops a zero-length endless sequence spinning here.
            if (remaining <= 0) break;
        }
        InvokeCallback(s.onUpdate, "on-update");
        if (s.generation != generation || !done) return;
        Retire(index);
        InvokeCallback(s.onComplete, "on-complete");
    }

    // Puts every child where the final loop leaves it, without their callbacks.
    void FinishSequenceChildren(Slot& s) {
        const bool reversed = s.Finite() && s.Reversed(s.loops - 1);
        const size_t count = s.items.size();
        for (size_t n = 0; n < count; ++n) {
            const SequenceItem& item = s.items[reversed ? count - 1 - n : n];
            if (item.tween == NoSlot) continue;
            Slot& c = slots[item.tween];
            if (c.broken || c.TargetGone()) continue;
            if (!c.started && !CaptureStart(c)) {
                c.broken = true;
                continue;
            }
            if (!WriteValue(c, reversed ? FractionAt(c, 0) : FractionAt(c, c.Span()))) c.broken = true;
        }
    }

    // Jumps a running top-level tween or sequence to its end, calls on-complete and retires it.
    // A tween whose target is gone is dropped silently, as a step would.
    void Finish(uint32_t index) {
        Slot& s = slots[index];
        if (s.life != Slot::Life::Alive) return;
        if (s.TargetGone()) return Retire(index);
        if (s.isSequence) {
            FinishSequenceChildren(s);
        } else {
            if (!s.started && !CaptureStart(s)) return Retire(index);
            if (!WriteValue(s, FinalFraction(s))) return Retire(index);
        }
        if (s.life != Slot::Life::Alive) return;  // a setter stopped it
        Retire(index);
        InvokeCallback(s.onComplete, "on-complete");
    }

    void Stop(uint32_t index, bool complete) {
        if (complete) {
            Finish(index);
        } else {
            Retire(index);
        }
    }

    // Stops every running top-level entry the predicate picks. Entries made by on-complete
    // callbacks during the walk are not visited.
    template <typename Pick>
    int StopWhere(bool complete, Pick pick) {
        Walk walk(*this);
        int stopped = 0;
        const size_t count = running.size();
        for (size_t i = 0; i < count; ++i) {
            const uint32_t index = running[i];
            const Slot& s = slots[index];
            if (s.life != Slot::Life::Alive || s.inSequence || !pick(s)) continue;
            ++stopped;
            Stop(index, complete);
        }
        return stopped;
    }
};

// ---- TweenService ---------------------------------------------------------------------------------

TweenService::TweenService() : state(std::make_unique<State>()) {}
TweenService::~TweenService() = default;

TweenBuilder TweenService::Create(detail::TweenChannelVariant&& channel, float duration) {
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
    if (state->updating) {
        Log::Error("TweenService::Update was called from inside a tween callback; the call was skipped");
        return;
    }
    const float game = std::isfinite(gameDeltaSeconds) ? std::max(0.0f, gameDeltaSeconds) : 0.0f;
    const float real = std::isfinite(realDeltaSeconds) ? std::max(0.0f, realDeltaSeconds) : 0.0f;
    state->updating = true;
    {
        State::Walk walk(*state);
        const size_t count = state->running.size();
        for (size_t i = 0; i < count; ++i) {
            const uint32_t index = state->running[i];
            Slot& s = state->slots[index];
            if (s.life != Slot::Life::Alive || s.inSequence) continue;
            if (s.TargetGone()) {
                state->Retire(index);
                continue;
            }
            const float dt = s.clock == UpdateClock::Real ? real : game;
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
    if (!object) return 0;
    return state->StopWhere(complete,
                            [object](const Slot& s) { return s.hasTarget && s.target.Get() == object; });
}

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
    if (s->inSequence) {
        Log::Warning("Kill: this tween plays inside a sequence; kill the sequence instead");
        return false;
    }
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
        s->hasTarget = !target.IsNone();
    }
}

void TweenHandle::ApplyId(std::string_view id) const {
    if (auto* s = service ? service->LiveSlot(*this) : nullptr) s->id.assign(id);
}

void TweenHandle::ApplyLoops(int loops, LoopType type) const {
    if (auto* s = service ? service->LiveSlot(*this) : nullptr) {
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
    if (auto* s = service ? service->LiveSlot(*this) : nullptr) s->ease = ease;
    return *this;
}

// Adding to a sequence: shared checks, then the item goes on the timeline at `time`.
void TweenService::AddToSequence(const TweenHandle& sequence, float time, const TweenHandle& tween,
                                 bool join) {
    Slot* seq = LiveSlot(sequence);
    if (!seq) return;
    if (seq->started) {
        Log::Error("Sequence: items cannot be added once the sequence has started playing");
        return;
    }
    Slot* child = LiveSlot(tween);
    if (!child) {
        Log::Error("Sequence: the tween to add is not active (finished, killed or never made)");
        return;
    }
    if (child->isSequence) {
        Log::Error("Sequence: a sequence cannot be added to another sequence");
        return;
    }
    if (child->inSequence) {
        Log::Error("Sequence: the tween already belongs to a sequence");
        return;
    }
    if (!child->Finite()) {
        Log::Warning("Sequence: a tween with endless loops plays its loop once inside a sequence");
        child->loops = 1;
    }
    if (join) time = seq->lastItemTime;
    time = std::isfinite(time) ? std::max(0.0f, time) : 0.0f;
    child->inSequence = true;
    child->started = false;
    child->time = 0;
    --state->liveCount;  // it no longer runs on its own
    const SequenceItem item{time, tween.index, {}};
    seq->lastItemTime = time;
    seq->cursor = std::max(seq->cursor, state->ItemEnd(item));
    state->InsertItem(*seq, item);
    // The tween leaves the running list at the next recycle; it is skipped until then.
    if (state->walkDepth == 0) state->Recycle();
}

void TweenService::AddSequenceCallback(const TweenHandle& sequence, float time, std::function<void()> fn) {
    Slot* seq = LiveSlot(sequence);
    if (!seq) return;
    if (seq->started) {
        Log::Error("Sequence: items cannot be added once the sequence has started playing");
        return;
    }
    time = std::isfinite(time) ? std::max(0.0f, time) : 0.0f;
    state->InsertItem(*seq, {time, NoSlot, std::move(fn)});
}

SequenceBuilder& SequenceBuilder::Append(const TweenHandle& tween) {
    if (auto* s = service ? service->LiveSlot(*this) : nullptr) {
        service->AddToSequence(*this, service->state->SequenceLength(*s), tween, false);
    }
    return *this;
}

SequenceBuilder& SequenceBuilder::Join(const TweenHandle& tween) {
    if (service) service->AddToSequence(*this, 0, tween, true);
    return *this;
}

SequenceBuilder& SequenceBuilder::Insert(float time, const TweenHandle& tween) {
    if (service) service->AddToSequence(*this, time, tween, false);
    return *this;
}

SequenceBuilder& SequenceBuilder::AppendInterval(float seconds) {
    auto* s = service ? service->LiveSlot(*this) : nullptr;
    if (!s) return *this;
    if (s->started) {
        Log::Error("Sequence: items cannot be added once the sequence has started playing");
        return *this;
    }
    s->lastItemTime = service->state->SequenceLength(*s);
    s->cursor = s->lastItemTime + (std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f);
    return *this;
}

SequenceBuilder& SequenceBuilder::AppendCallback(std::function<void()> fn) {
    if (auto* s = service ? service->LiveSlot(*this) : nullptr) {
        service->AddSequenceCallback(*this, service->state->SequenceLength(*s), std::move(fn));
    }
    return *this;
}

SequenceBuilder& SequenceBuilder::InsertCallback(float time, std::function<void()> fn) {
    if (service) service->AddSequenceCallback(*this, time, std::move(fn));
    return *this;
}

float SequenceBuilder::Duration() const {
    auto* s = service ? service->LiveSlot(*this) : nullptr;
    return s ? service->state->SequenceLength(*s) : 0.0f;
}

}  // namespace kest
