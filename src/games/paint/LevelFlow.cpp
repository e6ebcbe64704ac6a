#include "games/paint/LevelFlow.h"

#include "runtime/core/Log.h"

#include "gallery/GalleryModule.h"
#include "root/GameManager.h"
#include "root/KestTemplate.h"

namespace LevelFlow {

bool SubscribeGameStarted(std::function<void()> callback) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return false;
    gm->GameStartedEvent.AddListener(std::move(callback));
    return true;
}

bool Finish(bool success, float uiDelay) {
    GameManager* gm = GameManager::Instance();
    if (!gm) {
        // The level reports on every frame a bar is past the mark; say it once.
        static bool warned = false;
        if (!warned) kest::Log::Warning("Level finished without a GameManager in the scene; the result is not reported");
        warned = true;
        return false;
    }
    const bool accepted = gm->IsGamePlaying();
    if (success)
        gm->CompleteLevel(uiDelay);
    else
        gm->FailLevel(uiDelay);
    return accepted;
}

void RewardWin(kest::Vec3 screenPos, const std::string& levelID, int score) {
    if (GameManager* gm = GameManager::Instance())
        gm->IncrementCoin(screenPos);
    else
        kest::Log::Warning("A won level's coins are not granted: there is no GameManager in the scene");
    KestTemplateNamespace::GalleryModule* gallery = KestTemplate::Gallery.Get();
    if (!gallery) {
        kest::Log::Warning("A won level's score is not submitted: there is no gallery module");
        return;
    }
    if (levelID.empty()) {
        kest::Log::Warning("A won level's score is not submitted: the gallery has no level for it");
        return;
    }
    gallery->SubmitScore(levelID, score);
}

bool IsPlaying() {
    const GameManager* gm = GameManager::Instance();
    return gm && gm->IsGamePlaying();
}

bool RewardsWins() {
    const GameManager* gm = GameManager::Instance();
    return gm && gm->RewardsWins();
}

bool HasController() { return GameManager::Instance() != nullptr; }

}  // namespace LevelFlow
