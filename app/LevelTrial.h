// LevelTrial: one level played headless from start to decision, as the balance simulator's worker
// process runs it. It boots the game like the headless host, loads the asked-for level in place of the
// gallery's, presses the main menu's start button the way a tap does, and plays with the bot or with
// the casual human model (HumanPlayer) or with nobody touching the screen until a side wins or the game-time
// cap runs out. It counts what the designers tune by: the time to the decision, both bars, the player's
// throws and each side's falls. One trial per process: the runtime is one per process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/core/Math.h"

namespace kest {

enum class TrialPlayer { Bot, Idle, Casual };

struct TrialOptions {
    int level = 1;
    uint64_t seed = 1;
    TrialPlayer player = TrialPlayer::Bot;
    float botSkill = 0.5f;
    std::string human;                  // Casual: changes to the casual settings, "name=value,..."
    double maxLevelSeconds = 600;       // game seconds of play before the run counts as undecided
    std::filesystem::path dataDir;      // the run's own data folder (never a player's)
    std::filesystem::path assetDir;     // empty: the build's default
    std::string flow;                   // the level flow (--flow); empty: the game scene's
    std::string overrides;              // content overrides (ContentOverrides' text); empty: none
};

struct TrialResult {
    // "player", "computer", "undecided", or "error" (note says why).
    std::string winner = "error";
    double gameSeconds = 0;   // game time from the start of play to the decision (or to the cap)
    float playerFill = 0;     // both bars as the HUD shows them, clamped to 0..1
    float aiFill = 0;
    int playerThrows = 0;     // releases of the pointer during play: each one asks for a throw
    int playerFalls = 0;      // throwers replaced after falling into a hole or off the floor
    int aiFalls = 0;
    Color playerColor{};
    Color aiColor{};
    std::string note;
    // The drawing texture at the end, RGBA8 rows as the texture keeps them.
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

TrialResult PlayTrial(const TrialOptions& options);

}  // namespace kest
