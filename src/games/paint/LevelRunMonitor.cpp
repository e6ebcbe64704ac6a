#include "games/paint/LevelRunMonitor.h"

#include <algorithm>
#include <cstdio>

#include "games/paint/Level.h"
#include "games/paint/LevelFlow.h"
#include "games/paint/LevelManager.h"
#include "games/paint/PaintArea.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Time.h"

void ShownFills(const Level& level, float& playerFill, float& aiFill) {
    playerFill = aiFill = 0;
    const PaintArea* area = level.area.Get();
    if (!area || area->totalPixelCount() <= 0) return;
    const float T = static_cast<float>(area->totalPixelCount());
    const float p = static_cast<float>(area->playerPixelCount()) / T;
    const float a = static_cast<float>(area->aiPixelCount()) / T;
    playerFill = std::clamp(p + 0.5f - a, 0.0f, 1.0f);
    aiFill = std::clamp(a + (0.5f - p), 0.0f, 1.0f);
}

std::string LevelResult::DescribeUndecided(double seconds) const {
    char line[160];
    std::snprintf(line, sizeof line, "level %d: undecided after %.0f s of play; fills player %.3f computer %.3f",
                  levelNumber, seconds, playerFill, aiFill);
    return line;
}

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
            ShownFills(*l, pending.playerFill, pending.aiFill);
            results.push_back(pending);
        });
    }
    if (!playing && LevelFlow::IsPlaying()) {
        playing = true;
        startTime = kest::Time::GameTime();
    }
}

bool LevelRunMonitor::Playing() const { return playing && !decided && watched.Get(); }

double LevelRunMonitor::PlaySeconds() const { return playing ? kest::Time::GameTime() - startTime : 0.0; }

LevelResult LevelRunMonitor::Standing() const {
    LevelResult now = pending;
    if (const Level* level = watched.Get()) ShownFills(*level, now.playerFill, now.aiFill);
    now.gameSeconds = PlaySeconds();
    return now;
}

void LevelRunMonitor::Abandon() { decided = true; }
