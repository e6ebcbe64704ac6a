#include "game/LevelRunMonitor.h"

#include <algorithm>
#include <cstdio>

#include "game/Level.h"
#include "game/LevelFlow.h"
#include "game/LevelManager.h"
#include "game/PaintArea.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Time.h"

std::string LevelResult::Describe() const {
    char line[160];
    std::snprintf(line, sizeof line, "level %d: %s won after %.1f s; fills player %.3f computer %.3f", levelNumber,
                  playerWon ? "player" : "computer", gameSeconds, playerFill, aiFill);
    return line;
}

void LevelRunMonitor::Poll() {
    Level* level = Level::instance.Get();
    if (!level) return;
    if (level != watched.Get()) {
        watched = kest::Ref<Level>(level);
        decided = false;
        playing = false;
        startTime = kest::Time::GameTime();
        pending = {};
        const LevelManager* manager = kest::Runtime::Current().FindComponent<LevelManager>();
        pending.levelNumber = manager ? manager->currentLevel : 0;
        kest::Ref<Level> ref(level);
        level->finishEvent.AddListener([this, ref](bool playerWon) {
            const Level* l = ref.Get();
            if (decided || !l) return;
            decided = true;
            pending.playerWon = playerWon;
            pending.gameSeconds = kest::Time::GameTime() - startTime;
            if (const PaintArea* area = l->area.Get()) {
                const float T = static_cast<float>(area->totalPixelCount());
                const float p = static_cast<float>(area->playerPixelCount()) / T;
                const float a = static_cast<float>(area->aiPixelCount()) / T;
                pending.playerFill = std::clamp(p + 0.5f - a, 0.0f, 1.0f);
                pending.aiFill = std::clamp(a + (0.5f - p), 0.0f, 1.0f);
            }
            results.push_back(pending);
        });
    }
    if (!playing && LevelFlow::IsPlaying()) {
        playing = true;
        startTime = kest::Time::GameTime();
    }
}
