// LevelTrial: one level of a game of the table played headless from start to decision, as the balance
// simulator's worker process runs it. It boots the game like the headless host (in the run's own data
// folder, with the run's seed, flow and content overrides) and hands the level to the game's trial
// (its GameTrial in the table: it sets the level up, plays it with the asked-for stand-in and answers
// the row and the end picture), then clears what the run left in the process, so the next trial starts
// as in a fresh process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "games/GameTable.h"

namespace kest {

struct TrialOptions {
    std::string game;  // the game table's name; empty: the table's first
    int level = 1;
    uint64_t seed = 1;
    std::string player = "bot";  // one of the game's trial players ("bot", "idle", "casual", ...)
    float botSkill = 0.5f;
    std::string human;               // changes to the game's own model of a person, "name=value,..."
    double maxLevelSeconds = 600;    // game seconds of play before the run counts as undecided
    std::filesystem::path dataDir;   // the run's own data folder (never a player's)
    std::filesystem::path assetDir;  // empty: the build's default
    std::string flow;                // the level flow (--flow); empty: the game scene's
    std::string overrides;           // the game's content overrides (their one text); empty: none
};

// The winner, time, the game's own columns and the end picture (see GameTrialResult).
using TrialResult = GameTrialResult;

TrialResult PlayTrial(const TrialOptions& options);

}  // namespace kest
