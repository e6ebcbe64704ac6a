// The command line of kest-paint: what the user asked for, parsed once in main and handed to the
// host. Parsing never exits the process itself; it answers what to do and with which exit code
// (errors are printed to stderr first).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kest {

// Exit codes of kest-paint; --help and the README list them.
inline constexpr int kExitOk = 0;
// The run or the tool did not do what was asked: a level stayed undecided, a screenshot or save
// file could not be written or read (a save during the run included).
inline constexpr int kExitFailed = 1;
// The command line was wrong (the message says which option and why).
inline constexpr int kExitUsage = 2;
// The game could not start or cannot play as authored: missing assets, a broken scene build list or
// scene 0, content refused at load, a data folder whose lock cannot be taken.
inline constexpr int kExitCannotStart = 3;
// Another instance is running with the same data folder.
inline constexpr int kExitDataFolderInUse = 4;
// A replay did not verify against its recording, or a script's check failed or timed out.
inline constexpr int kExitCheckFailed = 5;

struct AppOptions {
    bool headless = false;
    int frames = -1;  // -1: run until quit (windowed) or one level set (headless bot); headless default 600
    // The window: its size in window units, desktop fullscreen, or GL without a window (SDL's
    // offscreen driver) for screenshots in CI.
    int windowWidth = 540;
    int windowHeight = 960;
    bool fullscreen = false;
    bool offscreen = false;
    std::filesystem::path screenshot;  // written from the last frame; needs GL (a window or --offscreen)
    std::filesystem::path contactSheet;  // --contact-sheet: every screen in one PNG (ScreenTour.h)
    bool mute = false;                 // start with the silent audio backend
    std::filesystem::path fontFile;    // the UI font; empty: DejaVu Sans Bold from its system path
    std::filesystem::path dataDir;
    std::filesystem::path assetDir;
    uint64_t seed = 12345;
    bool seedGiven = false;
    // Headless batch play: the bot plays the player's side, `levels` levels one after another (-1: run
    // `frames` frames as usual).
    bool bot = false;
    float botSkill = 0.5f;  // the bot's skill, 0 (careless) to 1 (careful)
    // Who plays when `bot` is set: "bot" (PaintBot) or "casual" (HumanPlayer, with `human`'s changes
    // to its casual settings, "name=value,...").
    std::string player = "bot";
    std::string human;
    int levels = -1;
    // Content overrides of the run (src/games/paint/ContentOverrides.h) in their canonical text; empty: none.
    std::string overrides;
    // With --levels: game seconds of play after which a level counts as undecided and is restarted.
    double maxLevelSeconds = 600;

    // Recording and replaying a run (app/Replay.h).
    std::filesystem::path recordFile;    // --record: write the run's replay here at the end
    std::filesystem::path replayFile;    // --replay: play this recording instead of reading input
    bool verify = false;                 // --verify: check the replay's state hashes
    int screenshotEvery = 0;             // --screenshot-every N DIR (replay, offscreen)
    std::filesystem::path screenshotDir;
    std::filesystem::path scriptFile;    // --script: play the UI from this script (app/Script.h)
    // Which game the run plays: a name of the game table (src/games/GameTable.cpp); ParseCommandLine
    // sets the table's first when none is given, and a host reads empty the same way.
    std::string game;
    // The paint game's level flow: "plain" or "rewards" over the game scene's own setting; empty keeps
    // the scene's (GameManager.levelFlow).
    std::string flow;
    bool gameGiven = false;  // --game was on the command line (a replay otherwise plays its recorded game)
    // The ad provider behind the ads module: "none" (no ads), or "house[:fill=..,seconds=..,banner=on|off,
    // height=..]" for local full-screen test ads.
    std::string ads = "none";

    // The save-file tool: `save dump FILE` and `save write shop|gallery JSON OUT`.
    bool saveDump = false;
    bool saveWrite = false;
    std::string saveKind;
    std::filesystem::path saveInput;
    std::filesystem::path saveOutput;
};

struct ParseOutcome {
    bool run = false;  // false: exit at once with exitCode (help, version, or an error already printed)
    int exitCode = 0;
};

ParseOutcome ParseCommandLine(int argc, char** argv, AppOptions& options);

// Reads a whole decimal number (digits only: no sign, space or fraction) between the limits.
std::optional<uint64_t> ParseWholeNumber(std::string_view text, uint64_t minimum, uint64_t maximum);
// The message for an option that needs such a number: `--frames needs a whole number of at least 0 (got "abc")`.
std::string WholeNumberMessage(std::string_view option, std::string_view text, uint64_t minimum, uint64_t maximum);

// The check of a decimal option between the limits: empty when `text` is a finite number in
// minimum..maximum, else what is wrong ("nan is not a number in 0..1"). NaN and infinities never pass.
std::string CheckNumberInRange(const std::string& text, double minimum, double maximum);
// The check of a text or path option: empty when it has a value, else what is wrong. An empty value is
// refused rather than read as the option left out (--data-dir "" would mean the player's own folder).
std::string CheckNotEmpty(const std::string& text);

// Reads "WIDTHxHEIGHT" (each 64..16384); false for anything else.
bool ParseWindowSize(const std::string& text, int& width, int& height);

}  // namespace kest
