#include "game/LevelFlow.h"

#include "runtime/core/Log.h"

#include "core/GameManager.h"

namespace LevelFlow {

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

}  // namespace LevelFlow
