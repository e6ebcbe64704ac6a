// Tuner: `kest-paint tune`, which tunes the levels' computer throwers to a target difficulty curve.
// The target file (default: the one that ships, assets/balance/target.json) names per level the
// wanted win rate of a player model with its tolerance, and optionally a range for the median time to
// the decision. For each level the tuner searches the computer's authored knobs (ContentOverrides:
// first the throw strength, then the brush) with the balance simulator, every candidate on the same
// seeds so candidates are compared on the same games, and stops once the level's 95% interval lies
// within the tolerance or its budget of candidates is spent. All unfinished levels' candidates of a
// round play in one study, so a round keeps every worker (local or on a cluster) busy.
//   DIR/tuning.json  the chosen knobs, a patch in the overrides' JSON form (usable as
//                    --override-file); --apply merges it into scripts/level_tuning.json, where the
//                    level generator takes the tuned values from, and runs scripts/make_levels.py
//   DIR/curve.png    per level: the target band, before and after with their 95% intervals
//   DIR/report.md    the same in numbers, with each level's candidates and the bot-skill checks
//   DIR/studies/     each round's simulate folder (`--resume` picks an interrupted tune up there)
#pragma once

#include <string>
#include <vector>

namespace kest {

// argv[0] is "tune". Answers the process exit code.
int RunTune(int argc, char** argv);

// The target curve of a tune, as read from its file.
struct TargetLevel {
    int level = 0;
    double win = 0;                          // the wanted win rate, 0..1
    double tolerance = 0;                    // the interval must lie within win +- tolerance
    double medianLow = -1, medianHigh = -1;  // the wanted median time to decision; -1: any
};
struct TuneTarget {
    std::string player = "casual";  // the model the win rates are for: casual or bot
    std::vector<TargetLevel> levels;
};
// Reads {"player": "casual", "levels": [{"level": 1, "win": 0.98, "tolerance": 0.03, "median": [10, 60]}]};
// false with `error` naming the file and the entry.
bool ReadTuneTarget(const std::string& file, TuneTarget& out, std::string& error);

}  // namespace kest
