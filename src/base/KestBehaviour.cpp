#include "base/KestBehaviour.h"

#include <algorithm>

#include "runtime/core/Log.h"

std::vector<KestBehaviour*> KestBehaviour::behaviours = [] {
    std::vector<KestBehaviour*> v;
    v.reserve(8);
    return v;
}();
int KestBehaviour::passDepth = 0;
bool KestBehaviour::hasHoles = false;

void KestBehaviour::Awake() { Register(); }

void KestBehaviour::Register() {
    if (registered) return;
    registered = true;
    behaviours.push_back(this);
}

void KestBehaviour::OnDestroy() {
    if (!registered) return;
    registered = false;
    auto it = std::find(behaviours.begin(), behaviours.end(), this);
    if (it == behaviours.end()) return;
    if (passDepth > 0) {
        // Erasing would shift the listeners after it under the walk's index and skip one.
        *it = nullptr;
        hasHoles = true;
    } else {
        behaviours.erase(it);
    }
}

template <typename F>
void KestBehaviour::Walk(const char* what, F&& call) {
    struct PassGuard {
        PassGuard() { ++passDepth; }
        ~PassGuard() {
            if (--passDepth == 0 && hasHoles) {
                std::erase(behaviours, nullptr);
                hasHoles = false;
            }
        }
    } guard;
    for (size_t i = 0; i < behaviours.size(); ++i) {
        KestBehaviour* b = behaviours[i];
        if (!b || b->IsBeingDestroyed()) continue;
        try {
            call(*b);
        } catch (const std::exception& e) {
            kest::Log::Error(kest::Str("Exception in ", what, " of '", b->Name(), "': ", e.what()));
        }
    }
}

void KestBehaviour::TriggerLevelInitialized() {
    Walk("OnLevelInitialized", [](KestBehaviour& b) { b.OnLevelInitialized(); });
}
void KestBehaviour::TriggerLevelStarted() {
    Walk("OnLevelStarted", [](KestBehaviour& b) { b.OnLevelStarted(); });
}
void KestBehaviour::TriggerLevelFinished(bool success) {
    Walk("OnLevelFinished", [success](KestBehaviour& b) { b.OnLevelFinished(success); });
}
void KestBehaviour::TriggerLevelClosed() {
    Walk("OnLevelClosed", [](KestBehaviour& b) { b.OnLevelClosed(); });
}
