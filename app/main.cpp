// kest-paint: parses the command line and hands over to the right host or tool.
#include "app/CommandLine.h"
#include "app/Host.h"
#include "app/SaveTool.h"
#include "runtime/storage/FileIo.h"

int main(int argc, char** argv) {
    // Before anything writes a file: a file-size limit must fail a save, not kill the game.
    kest::IgnoreFileSizeLimitSignal();
    kest::AppOptions options;
    const kest::ParseOutcome parsed = kest::ParseCommandLine(argc, argv, options);
    if (!parsed.run) return parsed.exitCode;
    if (options.saveDump || options.saveWrite) return kest::RunSaveTool(options);
    return options.headless ? kest::RunHeadless(options) : kest::RunWindowed(options);
}
