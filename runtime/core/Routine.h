// Timed routines: C++20 coroutines started on a component (Component::StartRoutine) and resumed by the
// runtime once per frame, after the per-frame updates. A routine is written as
//   kest::Routine Blink() { while (true) { co_await kest::WaitSeconds{0.5f}; Toggle(); } }
// and may wait for: the next frame, game seconds (stops while the time scale is 0), real seconds,
// another routine's end, a condition, or any object that implements CustomWait::KeepWaiting.
// A routine ends when it returns, when stopped through its handle (also from inside itself), when its
// component is destroyed, or when its component's object is deactivated. Coroutine frames come from a
// size-class pool so that starting routines in steady state does not allocate.
#pragma once

#include "runtime/core/Coroutine.h"
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace kest {

// Asked once per frame by the scheduler; the routine resumes on the first frame it answers false.
class CustomWait {
public:
    virtual ~CustomWait() = default;
    virtual bool KeepWaiting() = 0;
};

// Identifies one started routine; stale handles are harmless.
struct RoutineHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;
};

enum class WaitKind : uint8_t { None, NextFrame, GameTime, RealTime, Routine, Condition, Custom };

namespace detail {
void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* frame, std::size_t size);
}  // namespace detail

class Routine {
public:
    struct promise_type {
        WaitKind waitKind = WaitKind::None;
        double waitUntil = 0;
        RoutineHandle waitRoutine;
        std::function<bool()> condition;  // Condition: resume when it answers true
        CustomWait* custom = nullptr;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        static void* operator new(std::size_t size) { return detail::AllocateRoutineFrame(size); }
        static void operator delete(void* frame, std::size_t size) { detail::FreeRoutineFrame(frame, size); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle) handle.destroy();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle) handle.destroy();
    }
    Handle Release() { return std::exchange(handle, {}); }

private:
    Handle handle;
};

namespace detail {
// Shared awaiter shape: always suspends and records what to wait for in the promise.
template <typename Fill>
struct WaitAwaiter {
    Fill fill;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { fill(h.promise()); }
    void await_resume() const noexcept {}
};
template <typename Fill>
WaitAwaiter(Fill) -> WaitAwaiter<Fill>;
double NowGameTime();
double NowRealTime();
}  // namespace detail

struct NextFrame {
    auto operator co_await() const {
        return detail::WaitAwaiter{[](Routine::promise_type& p) { p.waitKind = WaitKind::NextFrame; }};
    }
};
struct WaitSeconds {
    float seconds;
    auto operator co_await() const {
        return detail::WaitAwaiter{[s = seconds](Routine::promise_type& p) {
            p.waitKind = WaitKind::GameTime;
            p.waitUntil = detail::NowGameTime() + s;
        }};
    }
};
struct WaitRealSeconds {
    float seconds;
    auto operator co_await() const {
        return detail::WaitAwaiter{[s = seconds](Routine::promise_type& p) {
            p.waitKind = WaitKind::RealTime;
            p.waitUntil = detail::NowRealTime() + s;
        }};
    }
};
struct WaitUntil {
    std::function<bool()> condition;
    auto operator co_await() const {
        return detail::WaitAwaiter{[c = condition](Routine::promise_type& p) {
            p.waitKind = WaitKind::Condition;
            p.condition = c;
        }};
    }
};
// Waits until another routine has ended (returns at once on the next frame if it already has).
struct WaitRoutine {
    RoutineHandle routine;
    auto operator co_await() const {
        return detail::WaitAwaiter{[r = routine](Routine::promise_type& p) {
            p.waitKind = WaitKind::Routine;
            p.waitRoutine = r;
        }};
    }
};
// Waits on a caller-owned object; the object must outlive the wait.
struct WaitFor {
    CustomWait* wait;
    auto operator co_await() const {
        return detail::WaitAwaiter{[w = wait](Routine::promise_type& p) {
            p.waitKind = WaitKind::Custom;
            p.custom = w;
        }};
    }
};

// A call later on a component: StartRoutine(CallAfter(seconds, callback)) runs `callback` after
// `seconds` of game time, unless the component goes first (its routines end with it). An empty
// callback is skipped.
inline Routine CallAfter(float seconds, std::function<void()> callback) {
    co_await WaitSeconds{seconds};
    if (callback) callback();
}

}  // namespace kest
