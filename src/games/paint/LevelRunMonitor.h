// LevelRunMonitor: watches a run level by level for batch play (the headless bot run and its tests):
// after every frame the host calls Poll, which notices each new level, when its play begins, and its
// first decisive report, and keeps one result per level. It never changes the game.
// Lifetime: lives in the host for the whole run; it holds only Refs, so scene reloads are harmless.
#pragma once

#include <string>
#include <vector>

#include "runtime/core/Object.h"

class Level;

// Both bars of `level` as the HUD shows them, clamped to 0..1 (0 and 0 without a surface).
void ShownFills(const Level& level, float& playerFill, float& aiFill);

struct LevelResult {
    int levelNumber = 0;    // the template's number: level-N
    bool playerWon = false;
    double gameSeconds = 0;  // from the start of play to the decisive frame, in game time
    float playerFill = 0;    // both bars at the decisive frame, clamped to 0..1
    float aiFill = 0;

    // One line for the run's report.
    std::string Describe() const;
    // The line for a level still undecided after `seconds` of play, with both bars as they stand.
    std::string DescribeUndecided(double seconds) const;
};

class LevelRunMonitor {
public:
    void Poll();
    const std::vector<LevelResult>& Results() const { return results; }
    // The watched level is in play and undecided.
    bool Playing() const;
    // Game seconds of play of the watched level so far.
    double PlaySeconds() const;
    // The watched level's number and both bars as they stand now.
    LevelResult Standing() const;
    // Stops watching the current level without a result (the host restarts it).
    void Abandon();

private:
    kest::Ref<Level> watched;
    int listener = 0;
    bool decided = false;
    bool playing = false;
    double startTime = 0;
    LevelResult pending;
    std::vector<LevelResult> results;
};
