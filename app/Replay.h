// Recording a run and playing it back.
// RecordSession (--record FILE, any host): wraps the host's input source in a recorder, keeps the save
// files the run starts from, and taps the state hash every ReplayData::kHashInterval frames (in the
// Render stage, after every update of the frame); at the end it adds a last hash and writes the file.
// F5 in the window keeps the run so far as a replay in the data folder's replays/ (KeepMoment).
// ReplaySession (--replay FILE [--verify]): checks the version and the asset digest against the
// recording, starts from the recorded save files in the data folder (a fresh temporary one unless
// --data-dir names a folder without save files, so a replay never touches the player's saves), feeds the recorded events with
// the recorded seed and fixed step, and runs the recorded number of frames. With verify it compares
// every hash and stops at the first mismatch, naming the frame and the parts that differ.
// The game's parts of the hash (the drawing texture, the pixel counts, the shop and gallery records)
// are added here, on top of the runtime's (bodies, scene). A replay plays the level flow it recorded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/ReplayFile.h"
#include "app/RunSession.h"
#include "runtime/engine/StateHash.h"

struct GameEntry;

namespace kest {

// The game's own parts (its entry's addHashParts: the paint game's texture and counts), then the
// template's records and the runtime's bodies and scene. `game` none: the game table's first.
void AddGameHashParts(StateHasher& hasher, Engine& rt, const GameEntry* game = nullptr);
// FNV-1a over every file under the asset folder (relative path and content, in path order).
uint64_t AssetDigest(const std::filesystem::path& assetDir);

class RecordSession : public RunSession {
public:
    // `options` as the host will use them (the data folder is resolved the same way).
    RecordSession(const AppOptions& options, std::filesystem::path file);
    ~RecordSession() override;

    std::unique_ptr<InputSource> Input(std::unique_ptr<InputSource> hostInput) override;
    bool Booted(Engine& rt) override;
    bool FixedStep() const override { return true; }
    int Finish(Engine& rt, int hostExitCode) override;
    // Writes the run so far as a replay into DataDir()/replays (named by the date), and goes on
    // recording.
    bool KeepMoment(Engine& rt) override;

    const ReplayData& Data() const { return data; }
    // The run so far: every event, the hashes, and a last hash of the state now.
    ReplayData SoFar(Engine& rt) const;

private:
    class Tap;
    std::filesystem::path file;
    ReplayData data;
    RecordingInputSource* recorder = nullptr;  // owned by Input
    StateHasher hasher;
};

class ReplaySession : public RunSession {
public:
    ReplaySession(ReplayData data, bool verify, int screenshotEvery, std::filesystem::path screenshotDir);
    ~ReplaySession() override;

    // Checks the version and writes the start files into `options.dataDir` (a temporary folder when
    // empty, set into `options`; refused when it holds save files already); sets the seed and the window to the recorded screen size. False (logged)
    // when the replay cannot be played.
    bool Prepare(AppOptions& options);

    std::unique_ptr<InputSource> Input(std::unique_ptr<InputSource> hostInput) override;
    bool Booted(Engine& rt) override;
    int64_t Frames() const override { return data.frames; }
    bool ScreenSize(int& width, int& height) const override;
    bool FixedStep() const override { return true; }
    bool AfterFrame(Engine& rt, const ScreenshotWriter& screenshot) override;
    int Finish(Engine& rt, int hostExitCode) override;

private:
    class Tap;
    void Check(int64_t frame, const std::vector<uint64_t>& values);

    ReplayData data;
    bool verify = false;
    int screenshotEvery = 0;
    std::filesystem::path screenshotDir;
    std::filesystem::path tempDataDir;  // removed at the end when the replay made it
    // The host's own source, unread but kept alive: the window host still hands it its events.
    std::unique_ptr<InputSource> hostInput;
    StateHasher hasher;
    size_t nextHash = 0;
    size_t checked = 0;
    bool failed = false;
    std::string mismatch;
};

// --replay: reads the file, prepares the session and runs it on the headless or offscreen host.
int RunReplay(const AppOptions& options);

}  // namespace kest
