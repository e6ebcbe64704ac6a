// The shipped levels played by the bot without the menus: the level is started directly, as the level
// flow would, and the bot plays the player's side through the real input area until a side wins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "runtime/engine/Engine.h"
#include "runtime/engine/Systems.h"
#include "core/TemplateTypes.h"
#include "game/Level.h"
#include "game/LevelManager.h"
#include "game/PaintArea.h"
#include "game/PaintBot.h"
#include "runtime/core/Runtime.h"

using namespace kest;

namespace {

struct Outcome {
    bool decided = false;
    bool playerWon = false;
    double seconds = 0;
    float player = 0, ai = 0;
};

Outcome PlayShippedLevel(int number, uint64_t seed, bool withBot, float maxSeconds = 150) {
    RuntimeOptions o;
    o.seed = seed;
    Engine rt(o);
    SystemBackends backends;
    if (withBot) backends.input = PaintBot::MakeSource(seed);
    InstallRuntimeSystems(rt, std::move(backends));
    rt.RegisterTypes(&RegisterTemplateTypes);
    EXPECT_TRUE(rt.LoadBuildList());
    EXPECT_TRUE(rt.LoadSceneNow(0));
    rt.FindComponent<LevelManager>()->currentLevel = number;
    rt.Step();
    Level* level = Level::instance.Get();
    if (!level) return {};
    Outcome out;
    level->finishEvent.AddListener([&](bool won) {
        if (out.decided) return;
        out.decided = true;
        out.playerWon = won;
        out.seconds = rt.time.time;
        const PaintArea& area = *Level::instance->area.Get();
        const float T = static_cast<float>(area.totalPixelCount());
        out.player = static_cast<float>(area.playerPixelCount()) / T;
        out.ai = static_cast<float>(area.aiPixelCount()) / T;
    });
    level->OnGameStarted();
    const int frames = static_cast<int>(maxSeconds * 60);
    for (int i = 0; i < frames && !out.decided; ++i) rt.Step();
    if (!out.decided && Level::instance && Level::instance->area) {
        const PaintArea& area = *Level::instance->area.Get();
        const float T = static_cast<float>(area.totalPixelCount());
        out.player = static_cast<float>(area.playerPixelCount()) / T;
        out.ai = static_cast<float>(area.aiPixelCount()) / T;
    }
    return out;
}

}  // namespace

// Every shipped level loads and plays, and without a player the computer gains ground on its own within
// four minutes (it wins most levels; hole-heavy ones cost it many falls).
TEST(ShippedLevels, ComputerAloneGainsGroundOnEveryLevel) {
    for (int n = 1; n <= 10; ++n) {
        const Outcome out = PlayShippedLevel(n, 7, false, 240);
        if (std::getenv("KEST_BOT_REPORT"))
            std::printf("level-%d alone: decided %d, %.3f vs %.3f\n", n, out.decided, out.player, out.ai);
        EXPECT_FALSE(out.decided && out.playerWon) << "level-" << n;
        EXPECT_TRUE(out.decided || out.ai - out.player > 0.05f) << "level-" << n;
    }
}

// The bot, playing as a careful person would, wins most levels and never loses one. A level can stall
// short of the 0.85 bar (late take-overs need colours close to the other side's), so a level still
// running at the time limit counts as not won but must see the bot ahead.
TEST(ShippedLevels, BotWinsMostLevels) {
    int wins = 0;
    for (int n = 1; n <= 10; ++n) {
        const Outcome out = PlayShippedLevel(n, 1000 + n, true);
        if (std::getenv("KEST_BOT_REPORT"))
            std::printf("level-%d decided %d player %d after %.1f s: %.3f vs %.3f\n", n, out.decided, out.playerWon,
                        out.seconds, out.player, out.ai);
        EXPECT_TRUE(out.decided ? out.playerWon : out.player > out.ai) << "level-" << n;
        wins += out.playerWon;
    }
    EXPECT_GE(wins, 7);
}

