#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "app/Version.h"

namespace kest {

ParseOutcome ParseCommandLine(int argc, char** argv, AppOptions& o) {
    CLI::App app{"Kest Paint: fling a squashy paint blob and cover more of the floor than the computer."};
    app.name("kest-paint");
    app.set_version_flag("--version", std::string("kest-paint ") + AppVersion());
    app.add_flag("--headless", o.headless, "Run without a window: null renderer and audio, fixed time step");
    app.add_option("--frames", o.frames, "Number of frames to run, then exit")->check(CLI::NonNegativeNumber);
    app.add_option("--data-dir", o.dataDir, "Folder for preferences and save files (default: KEST_DATA_DIR, "
                                            "then $XDG_DATA_HOME/kest-paint or ~/.local/share/kest-paint)");
    app.add_option("--asset-dir", o.assetDir, "Folder holding scenes/ and resources/ (default: the built-in one)");
    app.add_option("--seed", o.seed, "Seed of the run's random source")->each([&](const std::string&) {
        o.seedGiven = true;
    });

    app.add_flag("--bot", o.bot, "Let the bot play the player's side (headless)");
    app.add_option("--levels", o.levels, "With --headless --bot: play this many levels, print one line each, then exit")
        ->check(CLI::PositiveNumber);

    CLI::App* save = app.add_subcommand("save", "Inspect or write save files (configuration.dat, levels.dat)");
    save->require_subcommand(1);
    CLI::App* dump = save->add_subcommand("dump", "Print a save file as JSON");
    dump->add_option("FILE", o.saveInput, "The save file")->required();
    CLI::App* write = save->add_subcommand("write", "Write a save file from JSON");
    write->add_option("KIND", o.saveKind, "shop or gallery")->required()->check(CLI::IsMember({"shop", "gallery"}));
    write->add_option("JSON", o.saveInput, "The JSON file to read")->required();
    write->add_option("OUT", o.saveOutput, "The save file to write")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return {false, code};
    }
    o.saveDump = dump->parsed();
    o.saveWrite = write->parsed();
    return {true, 0};
}

}  // namespace kest
