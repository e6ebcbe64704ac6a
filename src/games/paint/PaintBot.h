// PaintBot: a computer stand-in for the player, driving the pointer through BotInputSource exactly as
// a person's finger would, so whole levels play headless through the real menus and the real input
// area. Each poll it either taps the menu button that is on screen (start, restart, next level), or,
// while the player's thrower may throw, pulls back on the input area and lets go: it picks a spot of
// the floor that its side does not hold yet (unpainted or the computer's), favouring near ones, aims
// the pull so the blob slides about there, with a little randomness in angle, strength and rhythm,
// and never aims across a hole or off the edge on purpose.
// Skill (0..1) makes it the casual player it stands for: at 1 it reacts within about a second, aims
// within 9 degrees and always picks a good, safe spot; lower skill waits longer between throws, aims
// and pulls less exactly, and more often picks a careless target (any spot, safe or not). The default
// 0.5 is the player the levels are tuned for.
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
    static constexpr float DEFAULT_SKILL = 0.5f;

    // Skill outside 0..1 (or not a number) is clamped (NaN reads as the default).
    explicit PaintBot(uint64_t seed, float skill = DEFAULT_SKILL);

    void Drive(const kest::InputClock& clock, kest::BotPointer& pointer);

    // An input source whose driver is a new bot.
    static std::unique_ptr<kest::BotInputSource> MakeSource(uint64_t seed, float skill = DEFAULT_SKILL);

    float Skill() const { return skill; }

    // Throws made and menu taps, for reports and tests.
    int ThrowCount() const { return throws; }
    int TapCount() const { return taps; }

private:
    enum class Phase { Idle, Tapping, Pulling, Holding };

    bool PlanPull(kest::Vec2& pull);
    float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }

    // Between the careful player (1) and the careless one (0).
    float BySkill(float careless, float careful) const { return careless + (careful - careless) * skill; }

    std::mt19937_64 rng;
    float skill = DEFAULT_SKILL;
    Phase phase = Phase::Idle;
    double nextAction = 0;
    kest::Vec2 pressAt{0};
    kest::Vec2 pull{0};
    int step = 0;
    int steps = 0;
    int throws = 0;
    int taps = 0;
};
