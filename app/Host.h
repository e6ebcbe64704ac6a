// The hosts of a run: boot the runtime in the order the game needs, drive the frame loop and shut
// down. `RunHeadless` is the windowless host (null renderer, null audio, fixed time step) used by
// tests, screenshots and batch simulation; `RunWindowed` (WindowHost.cpp) opens the SDL window with
// the GL renderer, sound and mouse and touch input, or renders offscreen with --offscreen, and falls
// back to the headless host when there is no display.
// Both boot through BootRuntime, so they start the game the same way.
#pragma once

#include <memory>

#include "app/CommandLine.h"
#include "app/RunSession.h"
#include "runtime/engine/Engine.h"
#include "runtime/engine/Systems.h"
#include "runtime/input/BotInputSource.h"
#include "runtime/render/Texture.h"

struct GameEntry;

namespace kest {

// What a host plugs into the runtime (empty backends mean the null/idle ones) and the screen size.
struct HostBackends {
    SystemBackends systems;
    int screenWidth = 1080;  // pixels, set before scene 0 loads
    int screenHeight = 1920;
};

// The start-up every host shares: the engine's part (BootEngine: asset folder check, data folder, the
// Engine with its systems, the build list), then the template root, scene 0 and the default
// configurations. nullptr with `exitCode` set (the reason logged) when the game cannot start.
std::unique_ptr<Engine> BootRuntime(const AppOptions& options, HostBackends backends, int& exitCode);

// BootRuntime in steps, for a host that runs them apart (the browser's, one per animation frame, so
// the page is not held in one long task): the engine, the template root, scene 0. Next() runs one step
// and answers Done after the last; on Failed, ExitCode() says why (the reason is logged) and there is
// no engine. `options` must outlive it.
class RuntimeBoot {
public:
    enum class Step { Next, Done, Failed };
    // `sliceSeconds` > 0: the template root's resources are loaded before it, one after another
    // (each after the ones it uses), in steps of about that long, so that no step holds the main
    // thread for the whole load. 0: two steps (the engine and the template root, then scene 0).
    RuntimeBoot(const AppOptions& options, HostBackends backends, double sliceSeconds = 0);
    Step Next();
    int ExitCode() const { return exitCode; }
    // The booted engine, once Next() answered Done.
    std::unique_ptr<Engine> TakeEngine() { return std::move(rt); }

private:
    bool MakeEngine();
    bool RegisterTypes();
    bool LoadResourcesSlice();  // true while resources are left to load
    bool MakeTemplate();
    bool LoadFirstScene();

    const AppOptions& o;
    HostBackends backends;
    const GameEntry* game = nullptr;
    std::unique_ptr<Engine> rt;
    int exitCode = kExitCannotStart;
    int stage = 0;
    double sliceSeconds = 0;
    std::vector<std::string> toLoad;  // the template root's resources, in load order
    size_t loadedUpTo = 0;
};

// The input source of `--bot` / `--player`: the game's own bot from the game table (given the seed,
// `--bot-skill`, `--player` and `--human`); none for a game without one.
std::unique_ptr<BotInputSource> BotPlayerSource(const AppOptions& options);

// The game table's entry for `--game` (the table's first when none is named), or none when the build
// has no game of that name.
const GameEntry* GameOf(const AppOptions& options);

// Answers the process exit code. A session (a recording, a replay) takes its part in the run as
// app/RunSession.h describes.
int RunHeadless(const AppOptions& options, RunSession* session = nullptr);

// The game's screen inside a drawable of that size: all of it when it is portrait 3:4 or narrower,
// else a centred 9:16 column the drawable's height (the letterbox of a square or landscape window).
PixelRect LetterboxedGame(int drawableWidth, int drawableHeight);
int RunWindowed(const AppOptions& options, RunSession* session = nullptr);

// Content refused at load (a file that does not decode, a configuration that cannot be installed, a
// level that cannot be built) cannot play as authored: says what and where once, and answers the exit
// code that ends the run (3), rather than play on without a player, a floor or a level list. 0 while
// nothing was refused.
int RefusedContentExit();

// The exit code of a finished run given its host's: a run that ended well but could not write a save
// file or the preferences (a full disk, a read-only folder) failed, exit code 1, with a line saying so.
int ExitCodeAfterSaves(int hostExitCode);

}  // namespace kest
