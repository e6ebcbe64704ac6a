// Game event channels: configuration assets (BoolEvent, FloatEvent, StringEvent, VoidEvent) that any
// number of listeners register with; raising a channel calls every registered listener with one
// value. A listener component holds one channel (a resource reference in its template) and an event
// that it fires when the channel is raised, so scene objects talk without references to each other.
// The events are plain event fields (CallbackList): a file binds them to registered methods of
// components like any other event field, {"callbackEvent": [{"target": {...}, "method": "Show"}]}.
//
// Order: Raise walks the listeners by index from the last registered to the first, so a listener
// may unregister itself (or one already called) during its call without another being skipped.
// A channel is owned by the resource store; a listener registers in OnEnable and unregisters in
// OnDisable, so the list holds exactly the enabled listeners. Main thread only.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/assets/Asset.h"
#include "runtime/core/CallbackList.h"
#include "runtime/core/Component.h"

namespace kest {
class FieldRegistry;
}

struct Void {};

template <typename T>
class IGameEventListener {
public:
    virtual ~IGameEventListener() = default;
    virtual void OnEventRaised(T data) = 0;
};

template <typename T>
class BaseGameEvent : public kest::Asset {
public:
    void Raise(T data) {
        for (size_t i = eventListeners.size(); i-- > 0;) {
            if (i >= eventListeners.size()) continue;  // entries after i left during a call
            eventListeners[i]->OnEventRaised(data);
        }
    }
    void RegisterListener(IGameEventListener<T>* listener) {
        if (listener &&
            std::find(eventListeners.begin(), eventListeners.end(), listener) == eventListeners.end())
            eventListeners.push_back(listener);
    }
    void UnRegisterListener(IGameEventListener<T>* listener) { std::erase(eventListeners, listener); }
    size_t ListenerCount() const { return eventListeners.size(); }

private:
    std::vector<IGameEventListener<T>*> eventListeners;
};

class BoolEvent : public BaseGameEvent<bool> {};
class FloatEvent : public BaseGameEvent<float> {};
class StringEvent : public BaseGameEvent<std::string> {};
class VoidEvent : public BaseGameEvent<Void> {
public:
    using BaseGameEvent<Void>::Raise;
    void Raise() { BaseGameEvent<Void>::Raise(Void{}); }
};

using VoidCallbackEvent = kest::CallbackList<>;
using BoolCallbackEvent = kest::CallbackList<bool>;
using FloatCallbackEvent = kest::CallbackList<float>;
using StringCallbackEvent = kest::CallbackList<std::string>;

template <typename T, typename E, typename R>
class BaseGameEventListener : public kest::Component, public IGameEventListener<T> {
public:
    kest::Ref<E> gameEvent;
    R callbackEvent;

    E* GameEvent() const { return gameEvent.Get(); }
    void OnEnable() override {
        if (E* e = gameEvent.Get()) e->RegisterListener(this);
    }
    void OnDisable() override {
        if (E* e = gameEvent.Get()) e->UnRegisterListener(this);
    }
    void OnEventRaised(T data) override {
        if constexpr (std::is_same_v<T, Void>)
            callbackEvent.Invoke();
        else
            callbackEvent.Invoke(data);
    }
};

class BoolEventListener : public BaseGameEventListener<bool, BoolEvent, BoolCallbackEvent> {};
class FloatEventListener : public BaseGameEventListener<float, FloatEvent, FloatCallbackEvent> {};
class StringEventListener : public BaseGameEventListener<std::string, StringEvent, StringCallbackEvent> {};
class VoidEventListener : public BaseGameEventListener<Void, VoidEvent, VoidCallbackEvent> {};

void RegisterGameEventTypes(kest::FieldRegistry& r);
