// PaintBot: a computer stand-in for the player, driving the pointer through BotInputSource exactly as
// a person's finger would, so whole levels play headless through the real menus and the real input
// area. Each poll it either taps the menu button that is on screen (start, restart, next level), or,
// while the player's thrower may throw, pulls back on the input area and lets go: it picks a spot of
// the floor that its side does not hold yet (unpainted or the computer's), favouring near ones, aims
// the pull so the blob slides about there, with a little randomness in angle, strength and rhythm,
// and never aims across a hole or off the edge on purpose.
// Lifetime: owned by the input source's driver callback; it keeps no scene pointer across polls and
// reads the scene afresh each time. Its random draws are its own (seeded), so the game's random stream
// is the same with or without the bot.
#pragma once

#include <cstdint>
#include <memory>
#include <random>

#include "runtime/core/Math.h"
#include "runtime/input/BotInputSource.h"

class PaintBot {
public:
    explicit PaintBot(uint64_t seed);

    void Drive(const kest::InputClock& clock, kest::BotPointer& pointer);

    // An input source whose driver is a new bot.
    static std::unique_ptr<kest::BotInputSource> MakeSource(uint64_t seed);

    // Throws made and menu taps, for reports and tests.
    int ThrowCount() const { return throws; }
    int TapCount() const { return taps; }

private:
    enum class Phase { Idle, Tapping, Pulling, Holding };

    bool FindMenuTap(kest::Vec2& at) const;
    bool PlanPull(kest::Vec2& pull);
    float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }

    std::mt19937_64 rng;
    Phase phase = Phase::Idle;
    double nextAction = 0;
    kest::Vec2 pressAt{0};
    kest::Vec2 pull{0};
    int step = 0;
    int steps = 0;
    int throws = 0;
    int taps = 0;
};
