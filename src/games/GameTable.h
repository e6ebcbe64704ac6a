// The game table: every game of this build as one entry. The app reaches a game only through its
// entry (its name for --game, its title, where its saves live, its types, its first scene, its bot
// and its batch player), so the app names no game. A game answers its entry from its own folder
// (src/games/NAME/); GameTable.cpp lists the entries, one line per game.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
};

// Every game of the build, in the table's order; the first is the default of --game.
std::span<const GameEntry* const> Games();
// The entry called `name`, or none.
const GameEntry* FindGame(std::string_view name);
// "paint, runner, ...": the table's names, for help texts and refusals.
std::string GameNames();
