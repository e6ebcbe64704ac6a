// The game table: every game of this build as one entry. The app reaches a game only through its
// entry (its name for --game, its title, where its saves live, its types, its first scene, its bot
// and its batch player), so the app names no game. A game answers its entry from its own folder
// (src/games/NAME/); GameTable.cpp lists the entries, one line per game.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "runtime/engine/Engine.h"
#include "runtime/engine/StateHash.h"
#include "runtime/input/BotInputSource.h"

// What the command line tells a game's bot: the run's seed, the paint-style skill, and which stand-in
// plays ("bot", or a game's own model such as "casual" with its settings).
struct GameBotOptions {
    uint64_t seed = 0;
    float skill = 0.5f;
    std::string player = "bot";
    std::string settings;
};

// Watches a headless batch run level by level for the app's one batch loop: after every frame the
// host calls Poll; each decided level becomes one result line. A game that can tell when a level is
// in play (Playing, PlaySeconds) has an undecided level reported and restarted after the run's limit;
// one that cannot is stopped when no level is decided for a long while.
class GameLevelMonitor {
public:
    virtual ~GameLevelMonitor() = default;
    virtual void Poll() = 0;
    virtual size_t ResultCount() const = 0;
    virtual std::string DescribeResult(size_t index) const = 0;
    virtual bool TracksPlay() const { return false; }
    virtual bool Playing() const { return false; }
    virtual double PlaySeconds() const { return 0; }
    // The line for the watched level, undecided after `seconds`; then the monitor stops watching it and
    // RestartLevel starts it again.
    virtual std::string DescribeUndecided(double /*seconds*/) const { return {}; }
    virtual void Abandon() {}
    virtual void RestartLevel() {}
    // A line naming the level whose content was refused and why, or empty while there is none.
    virtual std::string LevelRefusal(kest::Engine& /*rt*/) const { return {}; }
};

// One level played headless from start to decision, as the balance simulator's workers play it
// (`kest-paint simulate`): the app boots the run, the game sets its level up, plays it with the asked
// stand-in and hands back the row.
struct GameTrialOptions {
    int level = 1;
    uint64_t seed = 1;
    std::string player = "bot";    // one of the trial's players
    float skill = 0.5f;            // --bot-skill
    std::string settings;          // --human: changed settings of the game's own model of a person
    double maxLevelSeconds = 600;  // game seconds of play before the run counts as undecided
    // Boots the run as the headless host does, with `input` as the pointer (none: nobody touches the
    // screen); null (the reason logged) when the game cannot start.
    std::function<std::unique_ptr<kest::Engine>(std::unique_ptr<kest::BotInputSource> input)> boot;
};

struct GameTrialResult {
    // The trial's wonAs or lostAs, "undecided" at the cap, or "error" (note says why).
    std::string winner = "error";
    double gameSeconds = 0;           // game time from the start of play to the decision (or to the cap)
    std::vector<std::string> values;  // the game's columns, as results.csv writes them
    std::string note;
    // The end picture (RGBA8 rows), or none.
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// A column of the game's results between game_seconds and note. `blank` is what a run that failed
// before it played (a crash, a hang) writes there.
struct GameTrialColumn {
    enum class Kind { Count, Number, Colour };  // a whole number, a decimal number, "#rrggbb"
    std::string_view name;
    Kind kind = Kind::Number;
    std::string_view blank;
};

// A column of the simulator's summary table: a Count or Number column over the runs played of a
// level, per minute of their play or as the mean of a run.
struct GameTrialFigure {
    enum class Of { PerMinute, Mean };
    std::string_view column;
    std::string_view heading;
    Of of = Of::PerMinute;
    int decimals = 2;
};

struct GameTrial {
    // resources/ + levelTemplate + N + ".json" is level N.
    std::string_view levelTemplate;
    // Who may play: "bot" and the game's own stand-ins; "idle" (nobody) where listed.
    std::span<const std::string_view> players;
    // The results' outcome column and its words for the player's win and loss.
    std::string_view outcomeColumn = "winner";
    std::string_view wonAs, lostAs;
    std::string_view wonHeading, lostHeading;  // their columns in the summary
    std::span<const GameTrialColumn> columns;
    std::span<const GameTrialFigure> figures;
    std::string_view summaryNote;  // a sentence after the summary's own on what its figures are
    // The end picture's two colour columns (the player's, the opponent's), for the heat map of the
    // pixels each side ended with; empty: the game gives no picture.
    std::string_view playerColour, opponentColour;
    GameTrialResult (*play)(const GameTrialOptions& options) = nullptr;
};

// The knobs `kest-paint tune` searches for one level: the computer opponent's authored content (its
// template, its strength, its brush width, its blob's friction), each unset when not changed.
struct TunerKnobs {
    std::optional<int> ai;
    std::optional<float> force;
    std::optional<int> brush;
    std::optional<float> friction;

    bool Empty() const { return !ai && !force && !brush && !friction; }
    bool operator==(const TunerKnobs&) const = default;
    // `other`'s set knobs replace these.
    void Merge(const TunerKnobs& other) {
        if (other.ai) ai = other.ai;
        if (other.force) force = other.force;
        if (other.brush) brush = other.brush;
        if (other.friction) friction = other.friction;
    }
};
using TunerLevels = std::map<int, TunerKnobs>;

// A game's tunable knobs: they travel as the game's content overrides (its text, JSON and file forms).
struct GameTuning {
    std::span<const int> brushSizes;  // the widths a brush may take, narrowest first
    bool (*parse)(std::string_view text, TunerLevels& out, std::string& error) = nullptr;
    std::string (*text)(const TunerLevels& levels) = nullptr;  // the canonical text; parse reads it back
    nlohmann::json (*toJson)(const TunerLevels& levels) = nullptr;
    bool (*readFile)(const std::filesystem::path& file, TunerLevels& out, std::string& error) = nullptr;
    // The knobs level N's files give its opponent (`resources` is the asset folder's).
    bool (*readLevelKnobs)(const std::filesystem::path& resources, int level, TunerKnobs& out,
                           std::string& error) = nullptr;
};

struct GameEntry {
    std::string_view name;           // --game NAME; the replay records it
    std::string_view title;          // the window's title and the main menu's branding
    std::string_view dataSubFolder;  // its saves' sub-folder of the data folder; empty: the folder itself
    kest::TypeRegistration registerTypes = nullptr;  // run after the template's list
    std::string_view firstScene;                     // the scene the run starts in; empty: build index 0
    bool levelFlowChoice = false;  // --flow plain|rewards applies (the level flow's variants)
    std::unique_ptr<kest::BotInputSource> (*makeBot)(const GameBotOptions&) = nullptr;
    std::unique_ptr<GameLevelMonitor> (*makeMonitor)() = nullptr;  // the batch player's watcher
    // Checks --human (the settings of the game's own stand-in for a person); none: the game has none.
    bool (*checkBotSettings)(const std::string& settings, std::string& error) = nullptr;
    // Adds the game's own parts to a replay's state hash, before the template's and the runtime's.
    void (*addHashParts)(kest::StateHasher& hasher, kest::Engine& rt) = nullptr;
    // Content overrides (--override, --override-file; a replay records them): reads the command
    // line's texts and file into the one text a run carries, and installs such a text into the
    // resource store before anything loads. None: the game takes no overrides.
    bool (*readOverrides)(const std::filesystem::path& file, const std::vector<std::string>& texts,
                          std::string& out, std::string& error) = nullptr;
    bool (*installOverrides)(const std::string& text, kest::ResourceStore& store, std::string& error) = nullptr;
    const GameTrial* trial = nullptr;    // `simulate`; none: the game cannot be simulated
    const GameTuning* tuning = nullptr;  // `tune`; none: the game has no tunable knobs
};

// Every game of the build, in the table's order; the first is the default of --game.
std::span<const GameEntry* const> Games();
// The entry called `name`, or none.
const GameEntry* FindGame(std::string_view name);
// "paint, runner, ...": the table's names, for help texts and refusals.
std::string GameNames();
// The game's own asset folder below the asset folder `assetRoot` (assets/games/NAME): its scenes,
// resources and materials, found before the shared ones. It may not exist.
std::filesystem::path GameAssetFolder(const std::filesystem::path& assetRoot, const GameEntry& game);
