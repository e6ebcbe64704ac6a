#include "base/DelayManager.h"

#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"

// ---- pooled waits --------------------------------------------------------------------------------

bool BetterWaitForSeconds::WaitObject::KeepWaiting() {
    const kest::TimeState& time = kest::Runtime::Current().time;
    const double now = realtime ? time.unscaledTime : time.time;
    if (now < waitUntil) return true;
    Return(this);
    return false;
}

BetterWaitForSeconds::WaitObject* BetterWaitForSeconds::Take(bool realtime, float seconds) {
    auto& pool = realtime ? waitForSecondsRealtimePool : waitForSecondsPool;
    WaitObject* w;
    if (pool.empty()) {
        all.push_back(std::make_unique<WaitObject>());
        w = all.back().get();
        w->realtime = realtime;
    } else {
        w = pool.back();
        pool.pop_back();
    }
    w->inPool = false;
    const kest::TimeState& time = kest::Runtime::Current().time;
    w->waitUntil = static_cast<float>((realtime ? time.unscaledTime : time.time) + seconds);
    return w;
}

BetterWaitForSeconds::WaitObject* BetterWaitForSeconds::Wait(float seconds) { return Take(false, seconds); }
BetterWaitForSeconds::WaitObject* BetterWaitForSeconds::WaitRealtime(float seconds) { return Take(true, seconds); }

void BetterWaitForSeconds::Return(WaitObject* w) {
    if (!w || w->inPool) return;
    w->inPool = true;
    (w->realtime ? waitForSecondsRealtimePool : waitForSecondsPool).push_back(w);
}

size_t BetterWaitForSeconds::PoolSize(bool realtime) {
    return (realtime ? waitForSecondsRealtimePool : waitForSecondsPool).size();
}
size_t BetterWaitForSeconds::CreatedCount() { return all.size(); }

// ---- delayed calls -------------------------------------------------------------------------------

kest::Ref<DelayManager> DelayManager::mono;

DelayManager& DelayManager::GetMono() {
    if (!mono) {
        kest::Runtime& rt = kest::Runtime::Current();
        kest::SceneObject& host = rt.CreateObject("Delay Manager");
        rt.KeepAlive(host);
        mono = kest::Ref<DelayManager>(&host.AddComponent<DelayManager>());
    }
    return *mono;
}

void DelayManager::WaitAndInvoke(std::function<void()> callback, float t, bool realtime, int repeat) {
    if (!callback || t <= 0) return;
    DelayManager& host = GetMono();
    host.StartRoutine(host.WaitAndInvokeRoutine(std::move(callback), t, realtime, repeat));
}

namespace {
// Gives a pooled wait back when its routine is dropped before the wait ended (KillAll), so cancelled
// calls do not leave wait objects stranded outside the pool.
struct WaitGuard {
    BetterWaitForSeconds::WaitObject* wait;
    ~WaitGuard() { BetterWaitForSeconds::Return(wait); }
};
}  // namespace

kest::Routine DelayManager::WaitAndInvokeRoutine(std::function<void()> callback, float t, bool realtime, int repeat) {
    {
        WaitGuard guard{realtime ? BetterWaitForSeconds::WaitRealtime(t) : BetterWaitForSeconds::Wait(t)};
        co_await kest::WaitFor{guard.wait};
    }
    try {
        callback();
    } catch (const std::exception& e) {
        kest::Log::Error(kest::Str("Exception in a delayed call: ", e.what()));
    }
    if (repeat != 0) WaitAndInvoke(std::move(callback), t, realtime, repeat - 1);
}

void DelayManager::KillAll() { GetMono().StopAllRoutines(); }

// ---- named events --------------------------------------------------------------------------------

kest::Ref<EventManager> EventManager::instance;

EventManager& EventManager::Instance() {
    if (!instance) {
        kest::SceneObject& host = kest::Runtime::Current().CreateObject("EventManager");
        instance = kest::Ref<EventManager>(&host.AddComponent<EventManager>());
    }
    return *instance;
}

EventManager::ListenerId EventManager::AddListener(const std::string& name, Listener listener) {
    EventManager& hub = Instance();
    const ListenerId id = hub.nextId++;
    hub.eventDictionary[name].listeners.emplace_back(id, std::move(listener));
    return id;
}

EventManager::ListenerId EventManager::AddListener(const std::string& name, TypedListener listener) {
    EventManager& hub = Instance();
    const ListenerId id = hub.nextId++;
    hub.typedEventDictionary[name].listeners.emplace_back(id, std::move(listener));
    return id;
}

void EventManager::RemoveListener(const std::string& name, ListenerId id) {
    EventManager& hub = Instance();
    auto drop = [id](auto& dict, const std::string& key) {
        auto it = dict.find(key);
        if (it == dict.end()) return;
        auto& l = it->second.listeners;
        for (auto i = l.begin(); i != l.end(); ++i)
            if (i->first == id) {
                l.erase(i);
                return;
            }
    };
    drop(hub.eventDictionary, name);
    drop(hub.typedEventDictionary, name);
}

namespace {
template <typename Dict, typename Call>
void Raise(Dict& dict, const std::string& name, Call&& call) {
    auto it = dict.find(name);
    if (it == dict.end()) {
        kest::Log::Warning(kest::Str("Couldn't find the requested event: \"", name, "\""));
        return;
    }
    // Listeners may subscribe or unsubscribe while the event is raised: call a copy.
    auto listeners = it->second.listeners;
    for (auto& [id, fn] : listeners) {
        try {
            call(fn);
        } catch (const std::exception& e) {
            kest::Log::Error(kest::Str("Exception in a listener of event \"", name, "\": ", e.what()));
        }
    }
}
}  // namespace

void EventManager::NotifyListeners(const std::string& name) {
    Raise(Instance().eventDictionary, name, [](Listener& fn) { fn(); });
}

void EventManager::NotifyListeners(const std::string& name, const std::any& data) {
    Raise(Instance().typedEventDictionary, name, [&](TypedListener& fn) { fn(data); });
}
