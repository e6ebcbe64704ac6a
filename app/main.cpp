// kest-paint: parses the command line and hands over to the right host or tool.
#include "app/CommandLine.h"
#include "app/Host.h"
#include "app/Replay.h"
#include "app/SaveTool.h"
#include "app/ScreenTour.h"
#include "app/Script.h"
#include "app/Simulator.h"
#include "app/Tuner.h"
#include "runtime/storage/FileIo.h"

#include <string_view>

int main(int argc, char** argv) {
    // Before anything writes a file: a file-size limit must fail a save, not kill the game.
    kest::IgnoreFileSizeLimitSignal();
    // The simulator has a command line of its own.
    if (argc > 1 && std::string_view(argv[1]) == "simulate") return kest::RunSimulate(argc - 1, argv + 1);
    if (argc > 1 && std::string_view(argv[1]) == "tune") return kest::RunTune(argc - 1, argv + 1);
    kest::AppOptions options;
    const kest::ParseOutcome parsed = kest::ParseCommandLine(argc, argv, options);
    if (!parsed.run) return parsed.exitCode;
    if (options.saveDump || options.saveWrite) return kest::RunSaveTool(options);
    if (!options.contactSheet.empty()) return kest::WriteContactSheet(options, options.contactSheet);
    if (!options.replayFile.empty()) return kest::ExitCodeAfterSaves(kest::RunReplay(options));
    if (!options.scriptFile.empty()) return kest::ExitCodeAfterSaves(kest::RunScript(options));
    if (!options.recordFile.empty()) {
        kest::RecordSession session(options, options.recordFile);
        return kest::ExitCodeAfterSaves(options.headless ? kest::RunHeadless(options, &session)
                                                         : kest::RunWindowed(options, &session));
    }
    return kest::ExitCodeAfterSaves(options.headless ? kest::RunHeadless(options)
                                                     : kest::RunWindowed(options));
}
