// DelayManager: delayed and repeated calls in game time or real time, for any part that does not want
// to own a scene object for it. Its one instance lives on a kept-alive host object ("Delay Manager")
// made on first use; every pending call is a timed routine on that host, so KillAll (which the level
// flow calls before every scene change) drops them all at once. A call in progress is not affected by
// KillAll; a callback may schedule further calls and may call KillAll.
//
// BetterWaitForSeconds: pooled wait objects for timed routines, one stack for game-time waits and one
// for real-time waits, so repeated waits do not allocate. A wait goes back to its stack on the first
// frame it finds its end time reached.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <string>
#include <memory>
#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Routine.h"

class BetterWaitForSeconds {
public:
    class WaitObject : public kest::CustomWait {
    public:
        float waitUntil = 0;
        bool KeepWaiting() override;

    private:
        friend class BetterWaitForSeconds;
        bool realtime = false;
        bool inPool = false;
    };

    // A wait that ends after `seconds` of game time / real time; use as co_await kest::WaitFor{...}.
    static WaitObject* Wait(float seconds);
    static WaitObject* WaitRealtime(float seconds);
    // Puts a wait back on its stack; used when the routine that held it ended early.
    static void Return(WaitObject* wait);

    static size_t PoolSize(bool realtime);
    static size_t CreatedCount();

private:
    static WaitObject* Take(bool realtime, float seconds);
    static inline std::vector<std::unique_ptr<WaitObject>> all;
    static inline std::vector<WaitObject*> waitForSecondsPool;
    static inline std::vector<WaitObject*> waitForSecondsRealtimePool;
};

class DelayManager : public kest::Component {
public:
    // Schedules `callback` after `t` seconds; `repeat` = n > 0 gives n + 1 calls spaced by `t`, a
    // negative `repeat` repeats until KillAll. No callback, or t <= 0, schedules nothing at all.
    static void WaitAndInvoke(std::function<void()> callback, float t = 1, bool realtime = false, int repeat = 0);
    template <typename T>
    static void WaitAndInvoke(std::function<void(T)> callback, T parameterValue, float t = 1, bool realtime = false,
                              int repeat = 0) {
        if (!callback || t <= 0) return;
        WaitAndInvoke([callback = std::move(callback), parameterValue]() { callback(parameterValue); }, t, realtime,
                      repeat);
    }
    // Cancels every pending call (makes the host first if it does not exist yet).
    static void KillAll();

    // The host component, made on first use; none-safe.
    static DelayManager& GetMono();
    static kest::Ref<DelayManager> mono;

private:
    kest::Routine WaitAndInvokeRoutine(std::function<void()> callback, float t, bool realtime, int repeat);
};

// The event hub of named events, with and without an argument. Its host object ("EventManager") belongs
// to the scene that was active when it was first used, so its subscriptions end with that scene.
// Listeners are identified by the id AddListener returns (callbacks cannot be compared in C++).
class EventManager : public kest::Component {
public:
    using ListenerId = int;
    using Listener = std::function<void()>;
    using TypedListener = std::function<void(const std::any&)>;

    static EventManager& Instance();
    static ListenerId AddListener(const std::string& eventName, Listener listener);
    static ListenerId AddListener(const std::string& eventName, TypedListener listener);
    static void RemoveListener(const std::string& eventName, ListenerId id);
    static void NotifyListeners(const std::string& eventName);
    static void NotifyListeners(const std::string& eventName, const std::any& data);

private:
    template <typename F>
    struct Event {
        std::vector<std::pair<ListenerId, F>> listeners;
    };
    std::map<std::string, Event<Listener>> eventDictionary;
    std::map<std::string, Event<TypedListener>> typedEventDictionary;
    ListenerId nextId = 1;
    static kest::Ref<EventManager> instance;
};

namespace kest {
class Button;
}

namespace ExtensionFunctions {
// Flashes a button that refuses a click: red and 1.2 times larger, there and back twice over 0.24 s;
// a second call during a flash first snaps the button back to where the flash started.
void ButtonNotFunctionalFeedback(kest::Button& button);

// Removes without keeping order: the last element moves into `index`.
template <typename T>
void RemoveAtFast(std::vector<T>& list, int index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return;
    list[static_cast<size_t>(index)] = std::move(list.back());
    list.pop_back();
}
template <typename T, size_t N>
std::vector<T> ToList(const T (&arr)[N]) {
    return std::vector<T>(arr, arr + N);
}
template <typename Range>
auto ToList(const Range& arr) {
    return std::vector<typename Range::value_type>(arr.begin(), arr.end());
}
}  // namespace ExtensionFunctions
