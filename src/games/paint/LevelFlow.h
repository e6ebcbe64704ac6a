// LevelFlow: the paint game's line to the level flow controller (GameManager) of the game scene: the
// level subscribes to its start and reports the winner through here, and the bot asks whether a level
// is being played; in the rewarding flow a won level's coins and score go out through here too. Every
// call tolerates a scene without a controller (tests that build a level alone):
// subscribing answers false, and a finish is logged and dropped.
// Lifetime: nothing is kept here; subscriptions live in the controller's own event list, which is
// rebuilt with the scene.
#pragma once

#include <functional>
#include <string>

#include "runtime/core/Math.h"

namespace LevelFlow {

// Adds `callback` to the controller's game-started event; false when there is no controller.
bool SubscribeGameStarted(std::function<void()> callback);
// CompleteLevel(uiDelay) when success, else FailLevel(uiDelay). True when the controller took this
// finish, i.e. the level was being played: only the first report of a level counts.
bool Finish(bool success, float uiDelay);
// The prize of a won level: the controller's coin burst from `screenPos` (pixels) into the balance,
// and `score` (percent) submitted to the gallery under `levelID`. Each part is skipped, logged, when
// its controller or module is missing.
void RewardWin(kest::Vec3 screenPos, const std::string& levelID, int score);
// True while a level has been started and not yet completed or failed.
bool IsPlaying();
// True when the controller plays the rewarding flow, in which a won level grants coins and a score.
bool RewardsWins();
// True when the game scene has a level flow controller.
bool HasController();

}  // namespace LevelFlow
