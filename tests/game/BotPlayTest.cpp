// The shipped levels played by the bot without the menus: the level is started directly, as the level
// flow would, and the bot plays the player's side through the real input area until a side wins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "games/paint/GameTypes.h"
#include "games/paint/Level.h"
#include "games/paint/LevelManager.h"
#include "games/paint/PaintArea.h"
#include "games/paint/PaintBot.h"
#include "root/TemplateTypes.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Engine.h"
#include "runtime/engine/Systems.h"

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
    rt.RegisterTypes(&RegisterGameTypes);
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

// No shipped level stalls: with a player who never touches the screen the computer wins it, and with
// the bot (a casual player, at its default skill) one side wins it, each well inside the game-time cap.
// The balance itself (win rates, times over many seeds) is the simulator's: scripts/simulate-balance.
constexpr float kLevelCap = 180;

class ShippedLevel : public ::testing::TestWithParam<int> {};

TEST_P(ShippedLevel, IdlePlayerLosesWithinTheCap) {
    const int n = GetParam();
    const Outcome out = PlayShippedLevel(n, 7, false, kLevelCap);
    EXPECT_TRUE(out.decided) << "level-" << n << " undecided after " << kLevelCap << " s: " << out.player
                             << " vs " << out.ai;
    EXPECT_FALSE(out.playerWon) << "level-" << n;
}

TEST_P(ShippedLevel, BotGameIsDecidedWithinTheCap) {
    const int n = GetParam();
    const Outcome out = PlayShippedLevel(n, 1000 + static_cast<uint64_t>(n), true, kLevelCap);
    EXPECT_TRUE(out.decided) << "level-" << n << " undecided after " << kLevelCap << " s: " << out.player
                             << " vs " << out.ai;
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel, ::testing::Range(1, 11),
                         [](const auto& info) { return "level" + std::to_string(info.param); });
