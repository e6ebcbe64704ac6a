// RunnerBot: a computer stand-in for the runner's player, driving the pointer through BotInputSource
// as a finger would: it taps the menu button that is on screen (start, restart, next level) and,
// while a level plays, swipes left or right to keep the runner off the next hazard ahead. It reads the
// scene afresh each poll and keeps no pointer across polls.
// RunnerRunMonitor watches a run level by level for batch play and keeps one result per level.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/input/BotInputSource.h"

class RunnerLevel;

class RunnerBot {
public:
    void Drive(const kest::InputClock& clock, kest::BotPointer& pointer);
    static std::unique_ptr<kest::BotInputSource> MakeSource(uint64_t seed);
    int TapCount() const { return taps; }

private:
    enum class Phase { Idle, Tapping, Swiping };
    // -1 (left), +1 (right) or 0 (stay): the side that keeps the runner clear of the next hazard.
    int PlanSide() const;

    Phase phase = Phase::Idle;
    double nextAction = 0;
    kest::Vec2 from{0};
    kest::Vec2 to{0};
    int step = 0;
    int taps = 0;
};

struct RunnerResult {
    int levelNumber = 0;  // the template's number: runner/level-N
    bool completed = false;
    double gameSeconds = 0;
    int crowd = 0;
    int64_t coins = 0;
    std::string Describe() const;
    // The level's result now: its number, the game time since its start, the crowd and the coins.
    static RunnerResult Of(const RunnerLevel& level, bool completed);
};

class RunnerRunMonitor {
public:
    void Poll();
    const std::vector<RunnerResult>& Results() const { return results; }

private:
    kest::Ref<RunnerLevel> watched;
    std::vector<RunnerResult> results;
};
