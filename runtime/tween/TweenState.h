// The inner state of the tweening service, shared by its two halves: TweenService.cpp (the slot pool,
// plain tweens, stopping and the public calls) and TweenSequence.cpp (the sequence timeline: items,
// playhead passes, loops and completion). Included only by those two files.
// Slots live in a deque so they stay in place while callbacks add more; a slot retired during a walk
// is recycled only when the outermost walk ends (State::Walk).
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "runtime/tween/TweenService.h"

namespace kest {
namespace detail {

constexpr uint32_t NoSlot = UINT32_MAX;
// Frame deltas summed in float land a hair either side of a tween's length (4 x 0.06 s against a
// 0.24 s tween); within this much of the end a tween counts as ended, rather than taking one more
// frame to write its last value.
constexpr float EndTolerance = 1e-5f;

// Calls a tween callback, logging (never passing on) what it throws; `what` names the callback.
void InvokeCallback(const std::function<void()>& fn, const char* what);

struct SequenceItem {
    float time = 0;           // start on the sequence's timeline
    uint32_t tween = NoSlot;  // the child slot, or NoSlot for a callback
    std::function<void()> callback;
};

}  // namespace detail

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
    std::vector<detail::SequenceItem> items;
    float cursor = 0;        // end of what was appended, intervals included
    float lastItemTime = 0;  // where Join puts the next item
    int loopIndex = 0;
    float loopElapsed = 0;
    bool freshLoop = true;  // the next pass includes its start time

    bool Finite() const { return loops > 0; }
    bool TargetGone() const { return hasTarget && target.IsNone(); }
    bool Reversed(int loop) const { return loopType == LoopType::Yoyo && (loop % 2) != 0; }
    // Spends `dt` on what is left of the start delay first: false while the delay lasts, else true
    // with `dt` cut to the time after it.
    bool ConsumeDelay(float& dt) {
        if (delayLeft <= 0) return true;
        delayLeft -= dt;
        if (delayLeft > 0) return false;
        dt = -delayLeft;
        delayLeft = 0;
        return true;
    }
    // Seconds one full play takes, all loops (a tween inside a sequence plays endless loops once).
    float Span() const { return std::max(0.0f, duration) * static_cast<float>(Finite() ? loops : 1); }
};

struct TweenService::State {
    using SequenceItem = detail::SequenceItem;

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

    uint32_t Allocate();

    // Ends a slot's life now (handles read inactive at once); its memory waits for Recycle.
    void Retire(uint32_t index);

    // Returns a dead slot to the free list, clearing everything it held but keeping capacity.
    void Release(uint32_t index);

    void Recycle();

    // ---- plain tweens ---------------------------------------------------------------------------

    // Reads the start value; false (and logged) when the getter throws.
    bool CaptureStart(Slot& s);

    // Writes the value at time fraction `fraction` of one loop (yoyo already folded in).
    bool WriteValue(Slot& s, float fraction);

    // Time fraction `t` seconds into the play (0 <= t <= Span() for finite tweens).
    static float FractionAt(const Slot& s, float t);

    // The fraction the tween's final loop ends on; an endless tween ends as one forward loop does.
    static float FinalFraction(const Slot& s);

    void StepTween(uint32_t index, float dt);

    // ---- sequences ------------------------------------------------------------------------------

    float ItemEnd(const SequenceItem& item) const;

    // Items stay sorted by start time (equal times in the order added): where children overlap on
    // one property the later-starting one writes last and wins.
    void InsertItem(Slot& sequence, SequenceItem item);

    // The earliest callback time or child end strictly between from and to, or `to` when none is.
    float NextEventBetween(const Slot& sequence, float from, float to) const;

    float SequenceLength(const Slot& sequence) const;

    // Plays a child tween at `local` seconds into its own play.
    void TouchChild(uint32_t childIndex, float local, bool completes);

    // Moves the sequence's playhead from `from` to `to` on its timeline (backwards when to < from),
    // touching every child whose span the move overlaps. `inclusive` also counts items at exactly
    // `from` (the first pass of a loop). False when the sequence was killed by a callback.
    bool SequencePass(uint32_t index, float from, float to, bool inclusive);

    // Plays from..to of the current loop (in loop-elapsed seconds). Going forwards the span is cut at
    // every callback and child end inside it, so those fire in timeline order even when one frame
    // crosses several.
    bool PlayLoopSpan(uint32_t index, bool reversed, float length, float from, float to, bool inclusive);

    void StepSequence(uint32_t index, float dt);

    // Puts every child where the final loop leaves it, without their callbacks.
    void FinishSequenceChildren(Slot& s);

    // Jumps a running top-level tween or sequence to its end, calls on-complete and retires it.
    // A tween whose target is gone is dropped silently, as a step would.
    void Finish(uint32_t index);

    void Stop(uint32_t index, bool complete);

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

}  // namespace kest
