#include "core/KestBehaviour.h"

#include <algorithm>

#include "runtime/core/Log.h"

std::vector<KestBehaviour*> KestBehaviour::behaviours = [] {
    std::vector<KestBehaviour*> v;
    v.reserve(8);
    return v;
}();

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
    if (it != behaviours.end()) behaviours.erase(it);
}

namespace {
template <typename F>
void Walk(const std::vector<KestBehaviour*>& list, const char* what, F&& call) {
    for (size_t i = 0; i < list.size(); ++i) {
        KestBehaviour* b = list[i];
        if (b->IsBeingDestroyed()) continue;
        try {
            call(*b);
        } catch (const std::exception& e) {
            kest::Log::Error(kest::Str("Exception in ", what, " of '", b->Name(), "': ", e.what()));
        }
    }
}
}  // namespace

void KestBehaviour::TriggerLevelInitialized() {
    Walk(behaviours, "OnLevelInitialized", [](KestBehaviour& b) { b.OnLevelInitialized(); });
}
void KestBehaviour::TriggerLevelStarted() {
    Walk(behaviours, "OnLevelStarted", [](KestBehaviour& b) { b.OnLevelStarted(); });
}
void KestBehaviour::TriggerLevelFinished(bool success) {
    Walk(behaviours, "OnLevelFinished", [success](KestBehaviour& b) { b.OnLevelFinished(success); });
}
void KestBehaviour::TriggerLevelClosed() {
    Walk(behaviours, "OnLevelClosed", [](KestBehaviour& b) { b.OnLevelClosed(); });
}
