#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "app/Version.h"
#include "games/GameTable.h"
#include "runtime/core/Log.h"
#include "services/HouseAdProvider.h"

namespace kest {
namespace {

constexpr const char* kExitCodeHelp =
    "Exit codes:\n"
    "  0  done\n"
    "  1  the run or the save tool failed (a level stayed undecided, a file could not be read or written)\n"
    "  2  the command line is wrong\n"
    "  3  the game could not start or play as authored (assets, scenes or content refused, no data folder "
    "lock)\n"
    "  4  another kest-paint is running with this data folder (pass --data-dir to use another)\n"
    "  5  a replay did not verify, or a script's check failed or timed out\n"
    "\n"
    "The balance simulator has a command line of its own:\n"
    "  kest-paint simulate [--levels 1-10] [--runs N] [--player bot|idle] [--jobs J] [--seed S] [--out DIR]\n"
    "                      [--shard K/N] [--bot-skill S] [--max-level-seconds T]\n"
    "                      [--cluster tcp://HOST:PORT] [--resume]\n"
    "                      [--override LEVEL:KNOBS;... | --override-file FILE]\n"
    "  kest-paint simulate merge DIR... [--out DIR]\n"
    "  kest-paint simulate --help\n"
    "And the tuner: kest-paint tune [--target FILE] [--levels 1-10] [--runs N] [--apply] ...\n"
    "  kest-paint tune --help";

// A whole number option given as text, checked here rather than by CLI11 so the message can say
// what the option needs in words (CLI11 prints the limits of a double and calls "abc" out of range).
struct WholeNumberOption {
    // Spelled with its dashes, because WholeNumberMessage starts the error with it.
    const char* name;
    std::string text;
    uint64_t minimum;
    uint64_t maximum;
};

}  // namespace

std::string CheckNumberInRange(const std::string& text, double minimum, double maximum) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(value) || value < minimum || value > maximum)
        return Str("\"", text, "\" is not a number in ", minimum, "..", maximum);
    return {};
}

std::string CheckNotEmpty(const std::string& text) {
    return text.empty() ? "needs a value (got an empty one)" : "";
}

// Twenty digits is the length of the largest uint64_t, 18446744073709551615, so a longer text is
// refused before any arithmetic, even when it is only padded with zeros.
std::optional<uint64_t> ParseWholeNumber(std::string_view text, uint64_t minimum, uint64_t maximum) {
    if (text.empty() || text.size() > 20) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<uint64_t>(c - '0');
        // Tests for overflow before multiplying, since unsigned arithmetic would wrap silently.
        // With value at 1844674407370955161, a digit 5 still passes (the limit is
        // 1844674407370955161) and gives the maximum, while a digit 6 lowers the limit to
        // 1844674407370955160 and is refused.
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    if (value < minimum || value > maximum) return std::nullopt;
    return value;
}

// Meant for a text that ParseWholeNumber has just refused with the same limits; it works out from
// the text alone which limit to name.
std::string WholeNumberMessage(std::string_view option, std::string_view text, uint64_t minimum, uint64_t maximum) {
    // Digits that are too large get the upper limit; anything else (signs, letters, fractions, a
    // number below the minimum) the lower one.
    const bool digitsOnly = !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    // Digits that do not parse as 0..minimum-1 must be too large. With a minimum of 1, "0" parses
    // in 0..0 and gets the lower limit, while "99999999999" does not and gets the upper one. The
    // test on the minimum keeps minimum - 1 from wrapping when it is 0.
    const bool aboveMinimum = digitsOnly && !ParseWholeNumber(text, 0, minimum > 0 ? minimum - 1 : 0);
    if (aboveMinimum) return Str(option, " needs a whole number of at most ", maximum, " (got \"", text, "\")");
    return Str(option, " needs a whole number of at least ", minimum, " (got \"", text, "\")");
}

ParseOutcome ParseCommandLine(int argc, char** argv, AppOptions& o) {
    std::string windowSize;
    CLI::App app{"Kest Paint: fling a squashy paint blob and cover more of the floor than the computer."};
    app.name("kest-paint");
    app.set_version_flag("--version", std::string("kest-paint ") + AppVersion());
    app.footer(kExitCodeHelp);
    constexpr uint64_t kIntMax = static_cast<uint64_t>(std::numeric_limits<int>::max());
    WholeNumberOption frames{"--frames", {}, 0, kIntMax};
    WholeNumberOption levels{"--levels", {}, 1, kIntMax};
    WholeNumberOption seed{"--seed", {}, 0, std::numeric_limits<uint64_t>::max()};
    app.add_flag("--headless", o.headless, "Run without a window: null renderer and audio, fixed time step");
    app.add_option("--frames", frames.text, "Number of frames to run, then exit (0 or more)");
    app.add_option("--data-dir", o.dataDir,
                   "Folder for preferences and save files (default: KEST_DATA_DIR, "
                   "then $XDG_DATA_HOME/kest-paint or ~/.local/share/kest-paint)")
        ->check(CheckNotEmpty);
    app.add_option("--asset-dir", o.assetDir,
                   "Folder holding scenes/ and resources/ (default: the built-in one)")
        ->check(CheckNotEmpty);
    app.add_option("--window", windowSize, "Window size in window units, WIDTHxHEIGHT (default 540x960)")
        ->check([](const std::string& text) {
            int w = 0, h = 0;
            return ParseWindowSize(text, w, h) ? std::string() : "expected WIDTHxHEIGHT, each 64..16384";
        });
    app.add_flag("--fullscreen", o.fullscreen, "Start in desktop fullscreen (F11 toggles)");
    app.add_flag("--offscreen", o.offscreen,
                 "Render with OpenGL but without a window (for screenshots in CI)");
    app.add_option("--screenshot", o.screenshot, "Write the last frame as a PNG to this file (needs OpenGL)")
        ->check(CheckNotEmpty);
    app.add_option("--contact-sheet", o.contactSheet,
                   "Render every screen offscreen at 540x960 and 1080x1920 into one PNG, then exit")
        ->check(CheckNotEmpty);
    app.add_flag("--mute", o.mute, "Start without sound");
    app.add_option("--ads", o.ads,
                   "Ad provider: none (default) or house[:fill=0.8,seconds=3,banner=on,height=150] (local test ads)")
        ->check([](const std::string& text) {
            if (text == "none") return std::string();
            std::string error;
            return KestTemplateNamespace::HouseAdSettings::Parse(text, &error) ? std::string() : error;
        });
    app.add_option(
           "--flow", o.flow,
           "Level flow: plain (the scene's default: the next level follows a win by itself) or rewards "
           "(coins, scores, the next-unlock and bonus panels)")
        ->check(CLI::IsMember({"plain", "rewards"}));
    app.add_option("--font", o.fontFile, "TrueType font for the UI (default: DejaVu Sans Bold)")
        ->check(CheckNotEmpty);
    CLI::Option* seedOption =
        app.add_option("--seed", seed.text, "Seed of the run's random source (0 to 18446744073709551615)");

    app.add_flag("--bot", o.bot, "Let the bot play the player's side (headless, offscreen or in the window)");
    app.add_option("--bot-skill", o.botSkill,
                   "With --bot: how well the bot plays, 0 (careless) to 1 (careful); default 0.5")
        ->check([](const std::string& text) { return CheckNumberInRange(text, 0, 1); });
    CLI::Option* playerOption =
        app.add_option(
               "--player", o.player,
               "Who plays the player's side: bot (as --bot) or casual (a person's pace, reach and aim)")
            ->check(CLI::IsMember({"bot", "casual"}));
    app.add_option("--human", o.human,
                   "With --player casual: changed settings of the game's model of a person, name=value,... "
                   "(documented in its header, src/games/NAME/)");
    CLI::Option* levelsOption = app.add_option(
        "--levels", levels.text, "With --headless --bot: play this many levels (1 or more), print one line each, then exit");
    app.add_option("--max-level-seconds", o.maxLevelSeconds,
                   "With --levels: game seconds of play after which a level is reported undecided and "
                   "restarted (default 600)")
        ->check([](const std::string& text) { return CheckNumberInRange(text, 1, 86400); });
    CLI::Option* framesOption = app.get_option("--frames");
    std::vector<std::string> overrideTexts;
    std::filesystem::path overrideFile;
    app.add_option(
        "--override", overrideTexts,
        "Change a level's computer thrower for this run, LEVEL:knob=value,...;... (knobs ai, force, "
        "brush, friction for the paint game: src/games/paint/ContentOverrides.h); may be repeated");
    app.add_option("--override-file", overrideFile, "The same overrides from a JSON file {\"levels\": {...}}")
        ->check(CheckNotEmpty);

    app.add_option("--record", o.recordFile,
                   "Record the run (inputs, seed, state hashes) into this replay file")
        ->check(CheckNotEmpty);
    app.add_option("--replay", o.replayFile, "Play a recorded run back with the fixed time step")
        ->check(CheckNotEmpty)
        ->excludes("--record");
    app.add_flag("--verify", o.verify, "With --replay: check the state hashes, stop at the first mismatch");
    std::vector<std::string> screenshotEvery;
    app.add_option("--screenshot-every", screenshotEvery,
                   "With --replay --offscreen: write a screenshot every N frames into DIR (N DIR)")
        ->expected(2)
        ->needs("--replay");

    app.add_option("--script", o.scriptFile,
                   "Run a script of waits, taps, drags and checks (combines with --bot and --record)")
        ->check(CheckNotEmpty)
        ->excludes("--replay");
    CLI::Option* gameOption =
        app.add_option("--game", o.game, "Which game to play, one of the game table's: " + GameNames() +
                                             " (the first is the default)")
            ->check([](const std::string& name) {
                return FindGame(name) ? std::string()
                                      : "there is no game \"" + name + "\" (the games: " + GameNames() + ")";
            });

    CLI::App* save =
        app.add_subcommand("save", "Inspect or write save files (configuration.dat, levels.dat)");
    save->require_subcommand(1);
    CLI::App* dump = save->add_subcommand("dump", "Print a save file as JSON");
    dump->add_option("FILE", o.saveInput, "The save file")->required()->check(CheckNotEmpty);
    CLI::App* write = save->add_subcommand("write", "Write a save file from JSON");
    write->add_option("KIND", o.saveKind, "shop or gallery")
        ->required()
        ->check(CLI::IsMember({"shop", "gallery"}));
    write->add_option("JSON", o.saveInput, "The JSON file to read")->required()->check(CheckNotEmpty);
    write->add_option("OUT", o.saveOutput, "The save file to write")->required()->check(CheckNotEmpty);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end with 0; every parse error is a usage error with one exit code.
        const int code = app.exit(e);
        return {false, code == 0 ? kExitOk : kExitUsage};
    }
    auto readNumber = [&](const WholeNumberOption& option, CLI::Option* given, auto& out) {
        if (given->count() == 0) return true;
        const auto value = ParseWholeNumber(option.text, option.minimum, option.maximum);
        if (!value) {
            std::fprintf(stderr, "%s\nRun with --help for more information.\n",
                         WholeNumberMessage(option.name, option.text, option.minimum, option.maximum).c_str());
            return false;
        }
        out = static_cast<std::remove_reference_t<decltype(out)>>(*value);
        return true;
    };
    if (!readNumber(frames, framesOption, o.frames) || !readNumber(levels, levelsOption, o.levels) ||
        !readNumber(seed, seedOption, o.seed)) {
        return {false, kExitUsage};
    }
    if (playerOption->count() > 0) o.bot = true;
    if (levelsOption->count() > 0 && !o.bot) {
        std::fprintf(stderr, "--levels needs --bot: the bot plays the levels\nRun with --help for more information.\n");
        return {false, kExitUsage};
    }
    if (o.game.empty() && !Games().empty()) o.game = std::string(Games().front()->name);
    const GameEntry* game = FindGame(o.game);
    if (!o.flow.empty() && game && !game->levelFlowChoice) {
        std::fprintf(stderr,
                     "--flow chooses a level flow variant; the game %s has its own\nRun with --help for more "
                     "information.\n",
                     o.game.c_str());
        return {false, kExitUsage};
    }
    if ((!overrideTexts.empty() || !overrideFile.empty()) && game) {
        std::string error;
        if (!game->readOverrides) error = "--override: the game " + o.game + " takes no content overrides";
        else if (!game->readOverrides(overrideFile, overrideTexts, o.overrides, error) && error.empty())
            error = "--override: not valid";
        if (!error.empty()) {
            std::fprintf(stderr, "kest-paint: %s\nRun with --help for more information.\n", error.c_str());
            return {false, kExitUsage};
        }
    }
    if (!o.human.empty() && game) {
        std::string error;
        if (!game->checkBotSettings) error = "the game " + o.game + " has no settings for its player";
        else if (!game->checkBotSettings(o.human, error)) error = error.empty() ? "not valid" : error;
        else error.clear();
        if (!error.empty()) {
            std::fprintf(stderr, "--human: %s\nRun with --help for more information.\n", error.c_str());
            return {false, kExitUsage};
        }
    }
    if (o.verify && o.replayFile.empty()) {
        std::fprintf(stderr, "kest-paint: --verify needs --replay FILE\n");
        return {false, kExitUsage};
    }
    if (!screenshotEvery.empty()) {
        char* end = nullptr;
        const long every = std::strtol(screenshotEvery[0].c_str(), &end, 10);
        if (screenshotEvery[0].empty() || *end != '\0' || every < 1 || every > 1000000) {
            std::fprintf(stderr, "kest-paint: --screenshot-every: \"%s\" is not a frame count (1..1000000)\n",
                         screenshotEvery[0].c_str());
            return {false, kExitUsage};
        }
        if (screenshotEvery[1].empty()) {
            std::fprintf(stderr,
                         "kest-paint: --screenshot-every: the folder needs a value (got an empty one)\n");
            return {false, kExitUsage};
        }
        o.screenshotEvery = static_cast<int>(every);
        o.screenshotDir = screenshotEvery[1];
    }
    o.seedGiven = seedOption->count() > 0;
    o.gameGiven = gameOption->count() > 0;
    if (!windowSize.empty()) ParseWindowSize(windowSize, o.windowWidth, o.windowHeight);
    o.saveDump = dump->parsed();
    o.saveWrite = write->parsed();
    return {true, 0};
}

// Splits at the first x: "540x960" has it at index 3 and gives "540" and "960". A text with
// nothing before or after the x is refused, and a second x fails the digit test of the height.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    auto number = [](std::string_view digits, int& out) {
        // Five digits are enough for 16384 and keep v at 99999 or less, far from overflowing an
        // int.
        if (digits.empty() || digits.size() > 5) return false;
        int v = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        if (v < 64 || v > 16384) return false;
        out = v;
        return true;
    };
    // Parsed into locals first, so the caller's width and height change only when both halves are
    // valid.
    int w = 0, h = 0;
    const std::string_view s(text);
    if (!number(s.substr(0, x), w) || !number(s.substr(x + 1), h)) return false;
    width = w;
    height = h;
    return true;
}

}  // namespace kest
