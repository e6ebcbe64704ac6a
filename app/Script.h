// Scripted runs (--script FILE, any host): a plain-text script, one command a line, `#` starting a
// comment, plays the real UI the way a person would, through the real input path.
//
//   wait SECONDS                       game seconds
//   wait-until visible TYPE [TIMEOUT]  a UI element type (MainMenu, LevelCompletedMenu...); the timeout
//                                      in real seconds (a paused game still times out), 10 by default
//   wait-until tappable PATH [TIMEOUT] until a tap on the object at PATH would be taken (the rule of
//                                      `tap` below): a menu that is shown may take taps only once
//                                      its buttons are in place
//   tap PATH                           the centre of the object at PATH ("MainMenu/StartButton": the
//                                      last names of its path in the scene, parent/child); waits up
//                                      to a second for the object to take the tap: active, laid out,
//                                      and what a press at its centre reaches is it, a child or a
//                                      parent of it (an interactable one, when that is a button);
//                                      otherwise the script fails with what stands in the way
//   tap-at X Y                         a normalised screen position (0..1, origin bottom-left, y up)
//   drag X0 Y0 X1 Y1 SECONDS           press, move each frame, release
//   expect visible TYPE | expect hidden TYPE
//   expect text PATH VALUE...          the object's Text, the rest of the line
//   expect save FIELD OP NUMBER        a field of configuration.dat (coins, unlockedItems,
//                                      equippedItems) or levels.dat (activeLevelIndex, stage,
//                                      checkpoint, totalPlayedLevelCount, passedLevels); OP is one of
//                                      == != < <= > >=
//   expect pref KEY OP VALUE           a value of preferences.json (a number, or text with == and !=)
//   screenshot FILE                    offscreen and window hosts only
//   quit                               ends the run (so does the end of the script)
//
// Loading checks every line (the command, its arguments, the UI element types, that screenshots have a
// GL host); each problem is reported with its line number and the run does not start. Every number is
// bounded at load: a wait and a wait-until's timeout at most an hour, a drag at most a minute; a line
// holding a control byte (a NUL, an escape) is refused and shown escaped.
// Object paths are looked up when their command runs, so a script can name what a level builds in
// its first frames; a path that names nothing then fails the run with the line.
// At run time a failed expect, a wait-until that times out, a tap nothing takes or a path that names
// nothing prints the line, the command and what was found, and the run ends with exit code 5. Taps
// and drags go through the input stage as pointer events (a tap is a press and, one frame later, a
// release), merged after the bot's when --bot is on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/RunSession.h"
#include "app/ScriptParser.h"

namespace kest {

// Exit codes of a scripted run.
inline constexpr int kScriptLoadError = kExitUsage;
inline constexpr int kScriptFailed = kExitCheckFailed;

class ScriptSession : public RunSession {
public:
    ScriptSession(std::filesystem::path file, std::vector<ScriptCommand> commands);
    ~ScriptSession() override;

    std::unique_ptr<InputSource> Input(std::unique_ptr<InputSource> hostInput) override;
    bool Booted(Engine& rt) override;
    bool RunsUntilDone() const override { return true; }
    bool AfterFrame(Engine& rt, const ScreenshotWriter& screenshot) override;
    int Finish(Engine& rt, int hostExitCode) override;

    // The first failure, as printed ("script.txt:4: expect visible MainMenu: ..."); empty while none.
    const std::string& Failure() const { return failure; }
    bool Done() const { return done; }

private:
    class Pointer;
    // Runs commands until one has to wait for later frames.
    void Advance(Engine& rt, const ScreenshotWriter& screenshot);
    // True when the command is finished; false to be called again after the next frame.
    bool Step(Engine& rt, const ScriptCommand& c, const ScreenshotWriter& screenshot);
    void Fail(const ScriptCommand& c, const std::string& found);

    std::filesystem::path file;
    std::vector<ScriptCommand> commands;
    Pointer* pointer = nullptr;  // owned by the input
    size_t next = 0;
    bool started = false;        // the current command has begun
    bool gestureQueued = false;  // its taps or drag are in the pointer's queue
    double startedAt = 0;        // game time it began
    double startedReal = 0;      // real time it began
    bool done = false;
    bool quit = false;
    std::string failure;
};

// --script: reads and checks the file, then runs it on the host the options ask for.
int RunScript(const AppOptions& options);

}  // namespace kest
