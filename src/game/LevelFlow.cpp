#include "game/LevelFlow.h"

#include "runtime/core/Log.h"

// The controller comes from the UI branch of the game; until it is part of the build the level runs
// on its own (started and finished by whoever calls Level's operations).
#if __has_include("game/GameManager.h")
#include "game/GameManager.h"
#define KEST_HAS_GAME_MANAGER 1
#else
#define KEST_HAS_GAME_MANAGER 0
#endif

namespace LevelFlow {

#if KEST_HAS_GAME_MANAGER
bool SubscribeGameStarted(std::function<void()> callback) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return false;
    gm->GameStartedEvent.AddListener(std::move(callback));
    return true;
}

void Finish(bool success, float uiDelay) {
    GameManager* gm = GameManager::Instance();
    if (!gm) {
        // The level reports on every frame a bar is past the mark; say it once.
        static bool warned = false;
        if (!warned) kest::Log::Warning("Level finished without a GameManager in the scene; the result is not reported");
        warned = true;
        return;
    }
    if (success)
        gm->CompleteLevel(uiDelay);
    else
        gm->FailLevel(uiDelay);
}

bool IsPlaying() {
    const GameManager* gm = GameManager::Instance();
    return gm && gm->IsGamePlaying();
}

bool HasController() { return GameManager::Instance() != nullptr; }
#else
bool SubscribeGameStarted(std::function<void()>) { return false; }
void Finish(bool, float) {}
bool IsPlaying() { return false; }
bool HasController() { return false; }
#endif

}  // namespace LevelFlow
