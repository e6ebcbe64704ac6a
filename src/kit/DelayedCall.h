// DelayedCall: schedules a call after some seconds, for the kit components that need it.
// It forwards to DelayManager::WaitAndInvoke, the template's delayed-call service, when that is part
// of the build; until then it runs the call from a game-clock tween sequence of the runtime's tweening
// service (same timing: once, after `t` seconds of game time or real time).
#pragma once

#include <functional>

#if __has_include("core/DelayManager.h")
#include "core/DelayManager.h"
#define KEST_HAS_DELAY_MANAGER 1
#else
#include "runtime/core/Runtime.h"
#include "runtime/tween/TweenService.h"
#define KEST_HAS_DELAY_MANAGER 0
#endif

namespace DelayedCall {

inline void WaitAndInvoke(std::function<void()> callback, float t, bool realtime) {
#if KEST_HAS_DELAY_MANAGER
    DelayManager::WaitAndInvoke(std::move(callback), t, realtime);
#else
    if (!callback || t <= 0) return;  // the delayed-call service schedules nothing for these either
    kest::Runtime::Current()
        .Tweens()
        .Sequence()
        .AppendInterval(t)
        .AppendCallback(std::move(callback))
        .SetUpdate(realtime ? kest::UpdateClock::Real : kest::UpdateClock::Game);
#endif
}

}  // namespace DelayedCall
