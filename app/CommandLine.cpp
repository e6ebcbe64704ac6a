#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string_view>

#include "app/Version.h"

namespace kest {

ParseOutcome ParseCommandLine(int argc, char** argv, AppOptions& o) {
    std::string windowSize;
    CLI::App app{"Kest Paint: fling a squashy paint blob and cover more of the floor than the computer."};
    app.name("kest-paint");
    app.set_version_flag("--version", std::string("kest-paint ") + AppVersion());
    app.add_flag("--headless", o.headless, "Run without a window: null renderer and audio, fixed time step");
    app.add_option("--frames", o.frames, "Number of frames to run, then exit")->check(CLI::NonNegativeNumber);
    app.add_option("--data-dir", o.dataDir,
                   "Folder for preferences and save files (default: KEST_DATA_DIR, "
                   "then $XDG_DATA_HOME/kest-paint or ~/.local/share/kest-paint)");
    app.add_option("--asset-dir", o.assetDir,
                   "Folder holding scenes/ and resources/ (default: the built-in one)");
    app.add_option("--window", windowSize, "Window size in window units, WIDTHxHEIGHT (default 540x960)")
        ->check([](const std::string& text) {
            int w = 0, h = 0;
            return ParseWindowSize(text, w, h) ? std::string() : "expected WIDTHxHEIGHT, each 64..16384";
        });
    app.add_flag("--fullscreen", o.fullscreen, "Start in desktop fullscreen (F11 toggles)");
    app.add_flag("--offscreen", o.offscreen,
                 "Render with OpenGL but without a window (for screenshots in CI)");
    app.add_option("--screenshot", o.screenshot, "Write the last frame as a PNG to this file (needs OpenGL)");
    app.add_flag("--mute", o.mute, "Start without sound");
    app.add_option("--font", o.fontFile, "TrueType font for the UI (default: DejaVu Sans Bold)");
    app.add_option("--seed", o.seed, "Seed of the run's random source")->each([&](const std::string&) {
        o.seedGiven = true;
    });

    app.add_flag("--bot", o.bot, "Let the bot play the player's side (headless, offscreen or in the window)");
    app.add_option("--levels", o.levels, "With --headless --bot: play this many levels, print one line each, then exit")
        ->check(CLI::PositiveNumber);
    app.add_option("--game", o.game, "Which game to play: paint (default) or runner")
        ->check(CLI::IsMember({"paint", "runner"}));

    CLI::App* save =
        app.add_subcommand("save", "Inspect or write save files (configuration.dat, levels.dat)");
    save->require_subcommand(1);
    CLI::App* dump = save->add_subcommand("dump", "Print a save file as JSON");
    dump->add_option("FILE", o.saveInput, "The save file")->required();
    CLI::App* write = save->add_subcommand("write", "Write a save file from JSON");
    write->add_option("KIND", o.saveKind, "shop or gallery")
        ->required()
        ->check(CLI::IsMember({"shop", "gallery"}));
    write->add_option("JSON", o.saveInput, "The JSON file to read")->required();
    write->add_option("OUT", o.saveOutput, "The save file to write")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return {false, code};
    }
    if (!windowSize.empty()) ParseWindowSize(windowSize, o.windowWidth, o.windowHeight);
    o.saveDump = dump->parsed();
    o.saveWrite = write->parsed();
    return {true, 0};
}

bool ParseWindowSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    auto number = [](std::string_view digits, int& out) {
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
    int w = 0, h = 0;
    const std::string_view s(text);
    if (!number(s.substr(0, x), w) || !number(s.substr(x + 1), h)) return false;
    width = w;
    height = h;
    return true;
}

}  // namespace kest
