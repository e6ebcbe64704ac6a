// TweenService: runs every tween and tween sequence of the program. It is a frame system: the Engine
// installs one instance as its first system, and its AfterLateUpdate hook (once per frame, after
// every LateUpdate, before the effects and sound systems and before rendering) calls Update. Game code starts tweens through the fluent builders returned by To and Sequence and
// stops them by handle, id or target.
//
// A tween drives one value (float, Vec2, Vec3 or Color) from what its getter reads when it starts
// (after its delay) to an end value, writing each step through its setter. Rules:
// - Game-clock tweens advance by the game delta (stopped while the time scale is 0), real-clock
//   ones by the real delta. A tween is first stepped by the Update after the one it was made in
//   (or the same one when made before Update); settings may be changed until then.
// - A tween with a target reads its target every step: once the target has been destroyed the tween
//   is dropped on its next step without calling its setter or any callback.
// - Completing a tween jumps to the value its final loop ends on (the start value for an even number
//   of yoyo loops), calls on-complete, then removes it. Killing removes it where it is, silently.
// - Callbacks, getters and setters may create, kill or complete tweens, including their own: removal
//   is deferred to the end of the outermost pass, and a tween killed mid-pass is not stepped again.
//   Exceptions thrown by callbacks are caught and logged; a getter or setter that throws kills its
//   tween (it would throw again every frame).
// - Handles are generation-checked: a handle to a finished or killed tween reads inactive even once
//   its slot has been reused. Handles must not outlive the service that made them.
// Main thread only.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <variant>

#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/core/Runtime.h"
#include "runtime/tween/Ease.h"

namespace kest {

// Restart jumps back to the start value at each new loop; Yoyo plays every second loop backwards,
// so two yoyo loops go there and back again.
enum class LoopType : uint8_t { Restart, Yoyo };

enum class UpdateClock : uint8_t { Game, Real };

template <typename T>
concept TweenValue =
    std::same_as<T, float> || std::same_as<T, Vec2> || std::same_as<T, Vec3> || std::same_as<T, Color>;

class TweenService;

namespace detail {
template <typename T>
struct TweenChannel {
    std::function<T()> get;
    std::function<void(T)> set;
    T start{};
    T end{};
};
using TweenChannelVariant = std::variant<std::monostate, TweenChannel<float>, TweenChannel<Vec2>,
                                         TweenChannel<Vec3>, TweenChannel<Color>>;
}  // namespace detail

// Names one tween or sequence. Copyable and cheap; an empty handle is never active.
class TweenHandle {
public:
    TweenHandle() = default;

    // True while the tween runs (including its delay, and while it plays inside a sequence).
    bool IsActive() const;
    // Stops it; with complete, first jumps to its final value and calls on-complete.
    // False when it was no longer active.
    bool Kill(bool complete = false) const;
    bool Complete() const { return Kill(true); }

    friend bool operator==(const TweenHandle&, const TweenHandle&) = default;

protected:
    friend class TweenService;
    TweenHandle(TweenService* service_, uint32_t index_, uint32_t generation_)
        : service(service_), index(index_), generation(generation_) {}

    // Setting helpers shared by both builders; each does nothing on an inactive handle.
    void ApplyTarget(Ref<Object> target) const;
    void ApplyId(std::string_view id) const;
    void ApplyLoops(int loops, LoopType type) const;
    void ApplyClock(UpdateClock clock) const;
    void ApplyDelay(float seconds) const;
    void ApplyOnComplete(std::function<void()> fn) const;
    void ApplyOnUpdate(std::function<void()> fn) const;

    TweenService* service = nullptr;
    uint32_t index = 0;
    uint32_t generation = 0;
};

namespace detail {
// The settings a tween and a sequence share, returning the concrete builder for chaining.
template <typename Self>
class TweenSettings : public TweenHandle {
public:
    // Drop the tween once this object is destroyed; also what KillByTarget matches.
    Self& SetTarget(Ref<Object> target) {
        ApplyTarget(target);
        return Me();
    }
    // Kill by id matches it; ids need not be unique.
    Self& SetId(std::string_view id) {
        ApplyId(id);
        return Me();
    }
    // loops: how many times to play (1 by default); -1 (any negative) plays for ever. 0 counts as 1.
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
        ApplyLoops(loops, type);
        return Me();
    }
    Self& SetUpdate(UpdateClock clock) {
        ApplyClock(clock);
        return Me();
    }
    // Seconds (of the tween's clock) before it starts and reads its start value.
    Self& SetDelay(float seconds) {
        ApplyDelay(seconds);
        return Me();
    }
    // Called once, after the final value has been written, when the tween ends or is completed.
    Self& OnComplete(std::function<void()> fn) {
        ApplyOnComplete(std::move(fn));
        return Me();
    }
    // Called after every step that wrote a value.
    Self& OnUpdate(std::function<void()> fn) {
        ApplyOnUpdate(std::move(fn));
        return Me();
    }

protected:
    TweenSettings() = default;
    TweenSettings(TweenService* service_, uint32_t index_, uint32_t generation_)
        : TweenHandle(service_, index_, generation_) {}
    Self& Me() { return static_cast<Self&>(*this); }
};
}  // namespace detail

class TweenBuilder : public detail::TweenSettings<TweenBuilder> {
public:
    TweenBuilder() = default;
    TweenBuilder& SetEase(Ease ease);

private:
    friend class TweenService;
    TweenBuilder(TweenService* service_, uint32_t index_, uint32_t generation_)
        : TweenSettings(service_, index_, generation_) {}
};

// A timeline of tweens and callbacks that plays as one tween: it can loop, be killed or completed,
// and have a target and id. Items can be added until the sequence's first step. Tweens added to a
// sequence leave the running list (their handles stay active while the sequence lives but cannot
// kill them alone); their clock and id are ignored, their delay offsets their start, and an endless
// loop count plays once. Each tween reads its start value the first time the sequence reaches it and
// keeps it for later loops, so a restarting loop replays the same motion. Callbacks fire when
// playback passes their time going forwards (not on the backward half of a yoyo loop, nor when the
// sequence is completed early).
class SequenceBuilder : public detail::TweenSettings<SequenceBuilder> {
public:
    SequenceBuilder() = default;
    // After everything added so far.
    SequenceBuilder& Append(const TweenHandle& tween);
    // At the same start time as the previously added tween or interval.
    SequenceBuilder& Join(const TweenHandle& tween);
    // At `time` seconds from the sequence's start.
    SequenceBuilder& Insert(float time, const TweenHandle& tween);
    SequenceBuilder& AppendInterval(float seconds);
    SequenceBuilder& AppendCallback(std::function<void()> fn);
    SequenceBuilder& InsertCallback(float time, std::function<void()> fn);
    // Length of one loop, from what has been added.
    float Duration() const;

private:
    friend class TweenService;
    SequenceBuilder(TweenService* service_, uint32_t index_, uint32_t generation_)
        : TweenSettings(service_, index_, generation_) {}
};

class TweenService : public FrameSystem {
public:
    TweenService();
    ~TweenService() override;
    TweenService(const TweenService&) = delete;
    TweenService& operator=(const TweenService&) = delete;

    // Tween from the getter's value at start to endValue over duration seconds, with DefaultEase.
    // T is taken from endValue: pass 1.0f, not 1, and Vec3(...) for vectors.
    template <TweenValue T>
    TweenBuilder To(std::type_identity_t<std::function<T()>> getter,
                    std::type_identity_t<std::function<void(T)>> setter, T endValue, float duration) {
        return Create(detail::TweenChannelVariant(std::in_place_type<detail::TweenChannel<T>>,
                                                  detail::TweenChannel<T>{std::move(getter), std::move(setter),
                                                                          T{}, endValue}),
                      duration);
    }

    SequenceBuilder Sequence();

    // Steps every running tween once with its clock's delta. Tweens made during the pass start on
    // the next Update.
    void Update(float gameDeltaSeconds, float realDeltaSeconds);
    // The frame hook: one Update with the frame's game and real deltas.
    void AfterLateUpdate(float gameDelta, float realDelta) override { Update(gameDelta, realDelta); }

    // Each returns how many running tweens and sequences it stopped.
    int KillAll(bool complete = false);
    int KillById(std::string_view id, bool complete = false);
    // A none target matches nothing (not even tweens whose own target has been destroyed).
    int KillByTarget(const Ref<Object>& target, bool complete = false);
    int CompleteByTarget(const Ref<Object>& target) { return KillByTarget(target, true); }

    bool IsActive(const TweenHandle& handle) const;
    bool Kill(const TweenHandle& handle, bool complete = false);
    bool Complete(const TweenHandle& handle) { return Kill(handle, true); }

    // Running tweens and sequences (not counting the tweens inside sequences).
    int ActiveCount() const;
    // Slots allocated so far, running or free: a steady-state workload stops this growing.
    size_t PoolCapacity() const;

private:
    friend class TweenHandle;
    friend class TweenBuilder;
    friend class SequenceBuilder;
    struct State;
    struct Slot;

    TweenBuilder Create(detail::TweenChannelVariant&& channel, float duration);
    Slot* LiveSlot(const TweenHandle& handle) const;
    void AddToSequence(const TweenHandle& sequence, float time, const TweenHandle& tween, bool join);
    void AddSequenceCallback(const TweenHandle& sequence, float time, std::function<void()> fn);

    std::unique_ptr<State> state;
};

}  // namespace kest
