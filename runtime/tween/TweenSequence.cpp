/*
 * Places tweens and callbacks on a time-sorted list and plays that list as though it were one
 * tween. The builder methods feed AddToSequence and AddSequenceCallback, which accept items until
 * the first step sets started. From then on StepSequence turns each delta into spans of a loop,
 * PlayLoopSpan cuts forward spans at item ends, and SequencePass gives each child it reaches a
 * local time through TouchChild. User code may kill the sequence in the middle of a pass, so the
 * playing functions compare the slot's generation afterwards and back out if it has changed.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "runtime/core/Log.h"
#include "runtime/tween/TweenState.h"

namespace kest {

using detail::EndTolerance;
using detail::InvokeCallback;
using detail::NoSlot;
using detail::SequenceItem;

// ---- the timeline ---------------------------------------------------------------------------------

float TweenService::State::ItemEnd(const SequenceItem& item) const {
    // A callback takes no time, so it ends where it stands. A tween placed at 1 with a delay of
    // 0.5 and a span of 2 ends at 3.5.
    if (item.tween == NoSlot) return item.time;
    const Slot& child = slots[item.tween];
    return item.time + child.delay + child.Span();
}

void TweenService::State::InsertItem(Slot& sequence, SequenceItem item) {
    // upper_bound lands after items of equal time, so ties keep the order they were added in: a
    // new item at 1 among 0, 1, 2 goes just before the 2.
    auto at = std::upper_bound(sequence.items.begin(), sequence.items.end(), item.time,
                               [](float t, const SequenceItem& other) { return t < other.time; });
    sequence.items.insert(at, std::move(item));
}

float TweenService::State::NextEventBetween(const Slot& sequence, float from, float to) const {
    float next = to;
    for (const SequenceItem& item : sequence.items) {
        const float at = ItemEnd(item);
        // Both bounds are exclusive, so the result is later than from whenever to is; PlayLoopSpan
        // relies on this to move forward each round.
        if (at > from && at < next) next = at;
    }
    return next;
}

float TweenService::State::SequenceLength(const Slot& sequence) const {
    // The cursor keeps a trailing interval in the length, since an interval has no item of its
    // own.
    float length = sequence.cursor;
    for (const SequenceItem& item : sequence.items) length = std::max(length, ItemEnd(item));
    return length;
}

void TweenService::State::TouchChild(uint32_t childIndex, float local, bool completes) {
    Slot& c = slots[childIndex];
    const uint32_t generation = c.generation;
    // A child that broke or lost its target is passed over while the rest of the sequence plays
    // on.
    if (c.broken || c.TargetGone()) return;
    if (!c.started && !CaptureStart(c)) {
        c.broken = true;
        return;
    }
    if (!WriteValue(c, FractionAt(c, local))) {
        c.broken = true;
        return;
    }
    // The setter may have killed the sequence, which retires its children too; the changed
    // generation then keeps this child's callbacks silent.
    if (c.generation != generation) return;
    InvokeCallback(c.onUpdate, "on-update");
    if (completes && c.generation == generation) InvokeCallback(c.onComplete, "on-complete");
}

// Plays one slice in sequence time. It returns false once a callback, getter or setter has ended
// the sequence, and the caller must then stop.
bool TweenService::State::SequencePass(uint32_t index, float from, float to, bool inclusive) {
    const uint32_t generation = slots[index].generation;
    const size_t count = slots[index].items.size();  // items cannot be added once playing
    if (to >= from) {
        for (size_t i = 0; i < count; ++i) {
            const SequenceItem& item = slots[index].items[i];
            if (item.tween == NoSlot) {
                // The slice excludes its start and includes its end, so adjoining slices fire a
                // callback once: one at 1.0 fires in 0.5 to 1.0 but not in 1.0 to 1.5. Only an
                // inclusive slice picks up an item standing exactly at from.
                const bool reached = item.time > from || (inclusive && item.time == from);
                if (reached && item.time <= to) InvokeCallback(item.callback, "sequence");
            } else {
                const float start = item.time + slots[item.tween].delay;
                const float end = ItemEnd(item);
                // Using the end rather than the start keeps a running child in play, and lets a
                // slice that jumps past the end still write the final value once.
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
        // Moving from 1.5 down to 0.5 over a child spanning 1 to 2 clamps its local time to 0 and
        // so restores its start value; the next slice begins below 1 and leaves it alone.
        const bool entered = from > start || (inclusive && from >= start);
        if (to <= end && entered)
            TouchChild(item.tween, std::clamp(to - start, 0.0f, end - start), false);
        if (slots[index].generation != generation) return false;
    }
    return true;
}

bool TweenService::State::PlayLoopSpan(uint32_t index, bool reversed, float length, float from, float to, bool inclusive) {
    // Elapsed time is mirrored: in a loop of length 3, going from 0.5 to 1 plays the timeline from
    // 2.5 back to 2.
    if (reversed) return SequencePass(index, length - from, length - to, inclusive);
    for (;;) {
        // Cutting at item ends keeps completions in time order. With children spanning 0 to 3 and
        // 1 to 2, one large step would otherwise complete the longer one first, because it comes
        // first in the list.
        const float cut = NextEventBetween(slots[index], from, to);
        if (!SequencePass(index, from, cut, inclusive)) return false;
        if (cut >= to) return true;
        from = cut;
        // The next slice begins where this one ended, so including its start would run the items
        // there twice.
        inclusive = false;
    }
}

void TweenService::State::StepSequence(uint32_t index, float dt) {
    Slot& s = slots[index];
    const uint32_t generation = s.generation;
    if (!s.ConsumeDelay(dt)) return;
    s.started = true;
    const float length = SequenceLength(s);
    float remaining = dt;
    bool done = false;
    for (;;) {
        const bool reversed = s.Reversed(s.loopIndex);
        const float from = s.loopElapsed;
        float to = from + remaining;
        // Rounding can leave the sum a hair short of the end; within the tolerance it counts as
        // reached and is snapped to the length. With length 2, from 1.5 and 1.2 remaining, this
        // loop plays to 2 and 0.7 carries over to the next.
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
    // Retiring first makes the handle inactive by the time on-complete runs. The slot is only
    // marked dead here, so the callback stored in it can still be called.
    Retire(index);
    InvokeCallback(s.onComplete, "on-complete");
}

void TweenService::State::FinishSequenceChildren(Slot& s) {
    const bool reversed = s.Finite() && s.Reversed(s.loops - 1);
    const size_t count = s.items.size();
    for (size_t n = 0; n < count; ++n) {
        // Children are written in the order the last loop would reach them, so where several drive
        // the same value the last word is the same as in normal play. Two yoyo loops end
        // backwards, which puts each child at its start.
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

// ---- building a sequence --------------------------------------------------------------------------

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
        // The loop count must be settled before ItemEnd is called below, as the timeline needs a
        // finite span.
        child->loops = 1;
    }
    if (join) time = seq->lastItemTime;
    time = std::isfinite(time) ? std::max(0.0f, time) : 0.0f;
    child->inSequence = true;
    // A tween that has already run on its own starts over: its start value is read again when the
    // sequence reaches it.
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

// Leaves lastItemTime and the cursor alone, so a later Join still lines up with the previous tween
// or interval. The callback does count towards the length: after one at 5 in a shorter sequence,
// Append starts at 5.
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
    // The 0 is a placeholder; with join set, AddToSequence uses lastItemTime instead.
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
    // With 2 seconds in place, an interval of 1 sets lastItemTime to 2 and the cursor to 3, so
    // Join starts inside the gap and Append after it.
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
