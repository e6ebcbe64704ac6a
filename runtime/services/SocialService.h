// SocialService: the social layer of the runtime, standing where an outside social SDK would. It is
// initialised once with two callbacks (initialisation finished; the game hidden or shown) and records
// app activations. Here it finishes initialising at once, successfully unless
// settings.failInitialization is set; settings.throwOnInitialize makes the start throw. Both settings
// exist so the callers' failure paths can be exercised.
//
// Ownership: the Runtime owns one instance as a frame system; For(rt) finds it or adds it. Callbacks are
// kept until the next Initialize and may be called at any later time, so callers must not capture
// anything that can dangle. Main thread only.
#pragma once

#include <functional>
#include <string_view>

#include "runtime/core/Runtime.h"

namespace kest {

class SocialService : public FrameSystem {
public:
    using InitCompleteCallback = std::function<void()>;
    // Called with true when the game is shown again, false when the SDK hides it.
    using GameVisibilityCallback = std::function<void(bool isGameShown)>;

    struct Settings {
        bool failInitialization = false;
        bool throwOnInitialize = false;
    };

    static SocialService& For(Runtime& rt);

    // The name callers use in messages about this layer.
    static constexpr std::string_view Name() { return "Social"; }

    bool IsInitialized() const { return initialized; }
    // Starts initialisation; onInitComplete runs once when it ends, whatever the outcome.
    void Initialize(InitCompleteCallback onInitComplete, GameVisibilityCallback onGameVisibility);
    void ActivateApp();
    int ActivationCount() const { return activations; }

    // What the SDK does when it covers the game with its own screen or removes it again.
    void SetGameShown(bool isGameShown);

    Settings settings;

private:
    bool initialized = false;
    int activations = 0;
    GameVisibilityCallback visibilityCallback;
};

}  // namespace kest
