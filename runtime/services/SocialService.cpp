/*
 * Reports the end of start-up through one callback and keeps the other for later visibility
 * changes.
 */
#include "runtime/services/SocialService.h"

#include <stdexcept>

namespace kest {

SocialService& SocialService::For(Runtime& rt) {
    if (auto* s = rt.GetSystem<SocialService>()) return *s;
    return rt.AddSystem(std::make_unique<SocialService>());
}

void SocialService::Initialize(InitCompleteCallback onInitComplete, GameVisibilityCallback onGameVisibility) {
    // Throwing before any assignment leaves the earlier callback and flag untouched.
    if (settings.throwOnInitialize) throw std::runtime_error("social layer could not start");
    visibilityCallback = std::move(onGameVisibility);
    // Set before the callback runs, so it can check IsInitialized.
    initialized = !settings.failInitialization;
    if (onInitComplete) onInitComplete();
}

void SocialService::ActivateApp() {
    ++activations;
}

void SocialService::SetGameShown(bool isGameShown) {
    if (visibilityCallback) visibilityCallback(isGameShown);
}

}  // namespace kest
