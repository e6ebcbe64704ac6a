// SingletonBehaviour<T>: a KestBehaviour of which one live instance is wanted. The first instance to
// awake becomes Instance and registers with the lifecycle hub; any later one, while the first is
// alive, destroys itself (the component only; its object stays) and never registers. Instance is a
// Ref, so it reads none once the instance is destroyed (for example with its scene), and the next
// instance to awake takes its place.
#pragma once

#include "base/KestBehaviour.h"
#include "runtime/core/Object.h"

template <typename T>
class SingletonBehaviour : public KestBehaviour {
public:
    static T* Instance() { return instance.Get(); }

    void Awake() override {
        if (!instance) {
            instance = kest::Ref<T>(static_cast<T*>(this));
            Register();
        } else if (instance.Get() != this) {
            Destroy();
        }
    }

    // True when this component lost the race and is being removed.
    bool IsDuplicate() const { return instance.Get() != this; }

private:
    static inline kest::Ref<T> instance;
};
