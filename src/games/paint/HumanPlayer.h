// HumanPlayer: a stand-in for a person playing on a phone, for the balance simulator and the headless
// batch (`--player casual`). Where PaintBot plays as well as a quick, attentive player can, this one
// plays the way people do: it watches its blob slide to a stop, takes a moment to decide, sometimes
// looks away, puts its thumb on its blob, drags back along a slightly curved path in a few tenths of a
// second, holds to aim and lets go. Its pulls are as long as a thumb reaches on the screen it plays on,
// and its aim and strength are off by more the longer the pull. It taps the menus' buttons after a
// person's pause. It drives the pointer through BotInputSource, exactly the path a finger takes.
//
// HumanSettings holds every value of the model with where it comes from; `casual` is the default
// set. A family of players is the casual set with some values changed ("--human think=1.2,reach=0.4"),
// read by HumanSettings::Parse.
// Lifetime: owned by the input source's driver callback; it keeps no scene pointer across polls. Its
// random draws are its own (seeded), so the game's random stream is the same with or without it.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/input/BotInputSource.h"

// Times are seconds of real time; lengths are shares of the screen's height, so the model plays the
// same on any screen. The ranges in the comments are what the values are meant to reproduce.
struct HumanSettings {
    // After a throw a person watches the blob until it has nearly stopped (below restSpeed world units
    // per second) or restWait seconds have passed: the slide is the thing to look at.
    float restSpeed = 0.6f;
    float restWait = 2.5f;
    // Then decides where to throw next: a choice reaction, lognormal with this median and spread (log
    // sd). Choice reaction times for a pointing task run 0.4 to 1 s (Hick-Hyman law, with a median
    // near 0.6 s for a few alternatives); a casual player is at the slow end.
    float thinkMedian = 0.7f;
    float thinkSpread = 0.45f;
    // Now and then a person looks at the bars or away from the screen for a while.
    float glanceChance = 0.15f;
    float glanceMin = 1.0f, glanceMax = 3.0f;
    // A drag on a touch screen takes 0.2 to 0.6 s from touch to the end of the pull (gesture studies of
    // phone flicks and drags); a person then holds briefly to aim before letting go.
    float dragMin = 0.25f, dragMax = 0.55f;
    float holdMin = 0.1f, holdMax = 0.4f;
    // Thumb reach: one-handed phone use keeps the thumb in the lower two thirds of the screen; a
    // comfortable pull is about a third of the screen's height, the longest about 45%. Pulls never
    // leave the screen.
    float comfortableReach = 0.33f;
    float maxReach = 0.45f;
    // Where the thumb lands: on its blob (what the tutorial shows), off by this much (share of height).
    float pressScatter = 0.03f;
    // Motor noise grows with the movement (Schmidt's law: endpoint spread is proportional to the
    // distance moved for a given duration): the aim's sideways error is aimBase plus aimPerLength of
    // the pull's length (both shares of the height), the strength is off by strengthError (relative,
    // one sd), and the drag bends sideways by up to pathBend of its length.
    float aimBase = 0.008f;
    float aimPerLength = 0.12f;
    float strengthError = 0.22f;
    float pathBend = 0.06f;
    // A person judges where the blob will stop from experience, not physics: they aim for spots they
    // can see are not theirs yet, look at a handful, and sometimes forget the holes.
    int spotsLooked = 6;
    float forgetHolesChance = 0.2f;
    // A menu button is tapped after reading the menu for a moment.
    float menuMin = 0.8f, menuMax = 2.0f;

    // The casual player the levels are tuned for.
    static HumanSettings Casual() { return {}; }
    // The casual set with "name=value" pairs (comma-separated) changed; false with `error` naming the
    // first unknown name or bad value. Names: the fields above (think = thinkMedian, reach = maxReach).
    static bool Parse(const std::string& text, HumanSettings& out, std::string& error);
};

// What the casual settings are meant to reproduce, and what recorded sessions of people playing are
// checked against: throws per minute of play (the gaps between throws, menus left out) and pull
// lengths (shares of the screen's height). The casual set throws about 20 a minute with a median pull
// of a quarter of the height; a person who stops to look now and then throws 8 to 12 a minute (the
// recorded sessions in tests/data/replays); a frantic one, flinging at full strength, 30 or more.
struct HumanRanges {
    static constexpr float THROWS_PER_MINUTE_MIN = 8, THROWS_PER_MINUTE_MAX = 26;
    static constexpr float PULL_MIN = 0.05f, PULL_MAX = 0.5f;
    static constexpr float PULL_MEDIAN_MIN = 0.12f, PULL_MEDIAN_MAX = 0.4f;
};

class HumanPlayer {
public:
    HumanPlayer(uint64_t seed, HumanSettings settings = HumanSettings::Casual());

    void Drive(const kest::InputClock& clock, kest::BotPointer& pointer);

    static std::unique_ptr<kest::BotInputSource> MakeSource(uint64_t seed,
                                                            HumanSettings settings = HumanSettings::Casual());

    // What the model did, for reports and tests: each throw's release time (real seconds) and pull
    // length (share of the screen's height).
    struct Throw {
        double at = 0;
        float pull = 0;
    };
    const std::vector<Throw>& Throws() const { return throws; }
    const HumanSettings& Settings() const { return settings; }

private:
    enum class Phase { Watching, Thinking, Tapping, Pulling, Holding };

    // The pull (pixels, finger motion) and where the thumb presses, for a throw toward a chosen spot;
    // false when there is nothing to throw (no level, no blob, not allowed to throw yet).
    bool PlanPull(kest::Vec2& press, kest::Vec2& pull);
    bool BlobResting() const;
    float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
    float Normal(float sd) { return std::normal_distribution<float>(0.0f, sd)(rng); }

    HumanSettings settings;
    std::mt19937_64 rng;
    Phase phase = Phase::Watching;
    double phaseStarted = -1;
    double nextAction = 0;
    double menuAt = -1;  // when the menu on screen gets its tap; -1: none seen
    kest::Vec2 pressAt{0};
    kest::Vec2 pull{0};
    float bend = 0;
    double dragSeconds = 0;
    double holdSeconds = 0;
    std::vector<Throw> throws;
};
