// LevelFlow: the paint game's line to the level flow controller (GameManager) of the game scene: the
// level subscribes to its start and reports the winner through here, and the bot asks whether a level
// is being played. Every call tolerates a scene without a controller (tests that build a level alone):
// subscribing answers false, and a finish is logged and dropped.
// Lifetime: nothing is kept here; subscriptions live in the controller's own event list, which is
// rebuilt with the scene.
#pragma once

#include <functional>

namespace LevelFlow {

// Adds `callback` to the controller's game-started event; false when there is no controller.
bool SubscribeGameStarted(std::function<void()> callback);
// CompleteLevel(uiDelay) when success, else FailLevel(uiDelay).
void Finish(bool success, float uiDelay);
// True while a level has been started and not yet completed or failed.
bool IsPlaying();
// True when the game scene has a level flow controller.
bool HasController();

}  // namespace LevelFlow
