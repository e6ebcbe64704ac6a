#include "app/Replay.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <random>
#include <system_error>

#include "app/Host.h"
#include "app/Version.h"
#include "gallery/GalleryModule.h"
#include "games/GameTable.h"
#include "persistence/SaveCodec.h"
#include "root/GameManager.h"
#include "root/KestTemplate.h"
#include "runtime/core/Log.h"
#include "runtime/storage/DataFolder.h"
#include "runtime/storage/FileIo.h"
#include "shop/ShopModule.h"

namespace kest {
namespace {

// Pads with zeros to 16 digits, so 255 becomes 00000000000000ff; the buffer has room for those and
// the terminator.
std::string Hex(uint64_t v) {
    char text[19];
    std::snprintf(text, sizeof text, "%016" PRIx64, v);
    return text;
}

// The length goes in first so that neighbouring sequences cannot run together: {1,2},{3} and
// {1},{2,3} hold the same bytes but hash differently.
void HashBytes(Hash64& h, const std::vector<uint8_t>& bytes) {
    h.U64(bytes.size());
    h.Bytes(bytes.data(), bytes.size());
}

}  // namespace

void AddGameHashParts(StateHasher& hasher, Engine& rt, const GameEntry* game) {
    if (!game && !Games().empty()) game = Games().front();
    // The game's own parts come first (the paint game's "texture" and "counts"), as recorded.
    if (game && game->addHashParts) game->addHashParts(hasher, rt);
    hasher.AddPart("records", [](Hash64& h) {
        if (auto* shop = KestTemplate::Shop.Get())
            HashBytes(h, KestTemplateNamespace::EncodeShop(shop->GetSaveData()));
        if (auto* gallery = KestTemplate::Gallery.Get())
            HashBytes(h, KestTemplateNamespace::EncodeGallery(gallery->GetSaveData()));
    });
    hasher.AddRuntimeParts(rt);
}

// Covers each file's path relative to the folder as well as its content. Renaming a file therefore
// changes the digest, while moving the whole asset folder does not.
uint64_t AssetDigest(const std::filesystem::path& assetDir) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(assetDir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path().lexically_relative(assetDir));
    // Directory iteration has no fixed order, so without sorting the same assets could give
    // different digests on two machines.
    std::sort(files.begin(), files.end());
    Hash64 h;
    for (const fs::path& f : files) {
        h.Text(f.generic_string());
        auto bytes = ReadFile(assetDir / f);
        HashBytes(h, bytes ? *bytes : std::vector<uint8_t>{});
    }
    return h.Value();
}

// ---- recording ---------------------------------------------------------------------------------

// Hashes the state in the Render stage of every kHashInterval-th frame, when the frame's updates,
// physics and paint are done.
class RecordSession::Tap : public FrameSystem {
public:
    Tap(Engine& rt, RecordSession& session) : rt(rt), session(session) {}
    void Render() override {
        const int64_t frame = rt.time.frameCount;
        // Frame numbers start at 0, so the last frame of each interval is hashed: with an interval
        // of 60 that would be frames 59, 119 and so on. ReplaySession::Tap must use the same test.
        if ((frame + 1) % ReplayData::kHashInterval != 0) return;
        session.data.hashes.push_back({frame, session.hasher.Compute()});
    }

private:
    Engine& rt;
    RecordSession& session;
};

// Where a game keeps its save files within a data folder: its entry's sub-folder, if it has one.
static std::filesystem::path GameDataFolder(const std::filesystem::path& dataDir, const GameEntry* game) {
    return game && !game->dataSubFolder.empty() ? dataDir / game->dataSubFolder : dataDir;
}

RecordSession::RecordSession(const AppOptions& options, std::filesystem::path file) : file(std::move(file)) {
    data.version = AppVersion();
    const GameEntry* game = GameOf(options);
    data.game = game ? std::string(game->name) : options.game;
    data.seed = options.seed;
    data.overrides = options.overrides;
    const std::filesystem::path base = ResolveDataFolder(options.dataDir);
    const std::filesystem::path dataDir = base.empty() ? base : GameDataFolder(base, game);
    for (const char* name : kReplayStartFiles) {
        std::error_code ec;
        if (dataDir.empty() || !std::filesystem::exists(dataDir / name, ec)) continue;
        std::string error;
        auto bytes = ReadFile(dataDir / name, &error);
        if (!bytes) {
            Log::Warning(Str("Recording without the start file ", name, ": ", error));
            continue;
        }
        data.startFiles.push_back({name, std::move(*bytes)});
    }
}

RecordSession::~RecordSession() = default;

std::unique_ptr<InputSource> RecordSession::Input(std::unique_ptr<InputSource> hostInput) {
    // The caller owns the returned source; recorder only points at it. It stays usable as long as
    // the engine holding the source lives, which is why the events are collected in SoFar and not
    // after shutdown.
    auto source = std::make_unique<RecordingInputSource>(std::move(hostInput));
    recorder = source.get();
    return source;
}

bool RecordSession::Booted(Engine& rt) {
    if (rt.screen.width < ReplayData::kMinScreenSide || rt.screen.width > ReplayData::kMaxScreenSide ||
        rt.screen.height < ReplayData::kMinScreenSide || rt.screen.height > ReplayData::kMaxScreenSide)
        Log::Warning(Str("This run's screen is ", rt.screen.width, "x", rt.screen.height,
                         " pixels; a replay holds ", ReplayData::kMinScreenSide, " to ",
                         ReplayData::kMaxScreenSide, " a side, so this recording will not play back"));
    data.assetDigest = AssetDigest(rt.AssetDir());
    data.step = rt.Options().headlessStep;
    data.screenWidth = rt.screen.width;
    data.screenHeight = rt.screen.height;
    // The flow the controller of scene 0 plays, whether the scene or --flow chose it.
    if (const GameManager* flow = GameManager::Instance()) data.flow = LevelFlowModeName(flow->levelFlow);
    AddGameHashParts(hasher, rt, FindGame(data.game));
    data.partNames = hasher.Names();
    rt.AddSystem(std::make_unique<Tap>(rt, *this));
    return true;
}

// Works on a copy, so a recording can be saved midway and go on. The closing hash is filed under
// the count of frames run, one above the last rendered frame's number, which keeps the list in
// ascending order for ReplaySession::Check.
ReplayData RecordSession::SoFar(Engine& rt) const {
    ReplayData d = data;
    d.frames = rt.time.frameCount;
    d.hashes.push_back({d.frames, hasher.Compute()});
    if (recorder) d.events = recorder->EventList();
    return d;
}

// Saves the run so far under the data folder's replays directory without ending the recording. The
// directory error is not looked at here, because the write that follows would fail and report it.
bool RecordSession::KeepMoment(Engine& rt) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    std::strftime(name, sizeof name, "kest-paint-%Y%m%d-%H%M%S.rpl", &local);
    const std::filesystem::path target = rt.DataDir() / "replays" / name;
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    std::string error;
    if (!WriteReplayFile(target, SoFar(rt), error)) {
        Log::Error(error);
        return true;  // handled; the reason is logged
    }
    Log::Info(Str("Replay of the run so far (", rt.time.frameCount, " frames) kept as ", target.string()));
    return true;
}

int RecordSession::Finish(Engine& rt, int hostExitCode) {
    data = SoFar(rt);
    std::string error;
    if (!WriteReplayFile(file, data, error)) {
        Log::Error(error);
        // A failure the host already reported keeps its own exit code; a failed write only turns a
        // success into a failure.
        return hostExitCode != 0 ? hostExitCode : 1;
    }
    Log::Info(Str("Recorded ", data.frames, " frames, ", data.events.size(), " input events and ",
                  data.hashes.size(), " state hashes to ", file.string()));
    return hostExitCode;
}

// ---- playback ----------------------------------------------------------------------------------

class ReplaySession::Tap : public FrameSystem {
public:
    Tap(Engine& rt, ReplaySession& session) : rt(rt), session(session) {}
    void Render() override {
        const int64_t frame = rt.time.frameCount;
        if ((frame + 1) % ReplayData::kHashInterval != 0) return;
        session.Check(frame, session.hasher.Compute());
    }

private:
    Engine& rt;
    ReplaySession& session;
};

ReplaySession::ReplaySession(ReplayData data, bool verify, int screenshotEvery,
                             std::filesystem::path screenshotDir)
    : data(std::move(data)),
      verify(verify),
      screenshotEvery(screenshotEvery),
      screenshotDir(std::move(screenshotDir)) {}

// Removes only the temporary folder that Prepare made up. With a --data-dir given by the user,
// tempDataDir stays empty and nothing is deleted.
ReplaySession::~ReplaySession() {
    if (tempDataDir.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(tempDataDir, ec);
}

bool ReplaySession::Prepare(AppOptions& options) {
    if (data.version != AppVersion()) {
        Log::Error(Str("The replay was recorded with kest-paint ", data.version, "; this is ", AppVersion(),
                       ", so it would not play the same; refused"));
        return false;
    }
    // A replay plays the game it was recorded with; asking for the other one is refused by name.
    // A replay of a game this build does not have is refused by its name (format 1 named none: the
    // default game).
    const GameEntry* game = data.game.empty() ? (Games().empty() ? nullptr : Games().front()) : FindGame(data.game);
    if (!game) {
        Log::Error(Str("The replay was recorded with --game ", data.game, ", which this build does not have (its games: ",
                       GameNames(), "); refused"));
        return false;
    }
    data.game = std::string(game->name);
    if (options.gameGiven && options.game != data.game) {
        Log::Error(Str("The replay was recorded with --game ", data.game, "; this run asks for --game ",
                       options.game, "; refused (leave --game out, or give --game ", data.game, ")"));
        return false;
    }
    options.game = data.game;
    namespace fs = std::filesystem;
    if (options.dataDir.empty()) {
        std::random_device rd;
        tempDataDir = fs::temp_directory_path() / Str("kest-replay-", rd(), rd());
        options.dataDir = tempDataDir;
    }
    std::error_code ec;
    // The run starts from the recorded files; a folder that holds save files already (the player's own,
    // of either game) is refused rather than overwritten.
    for (const GameEntry* each : Games())
        for (const char* name : kReplayStartFiles) {
            const fs::path held = GameDataFolder(options.dataDir, each) / name;
            if (fs::exists(fs::symlink_status(held, ec))) {
                Log::Error(Str("--data-dir ", options.dataDir.string(), " already holds ",
                               held.lexically_relative(options.dataDir).generic_string(),
                               "; a replay starts from the recorded save files and would replace it: give an "
                               "empty folder, or none"));
                return false;
            }
        }
    const fs::path gameDir = GameDataFolder(options.dataDir, game);
    fs::create_directories(gameDir, ec);
    for (const ReplayStartFile& f : data.startFiles) {
        // The decoder accepts only the known names; checked again here, since a path comes from them.
        if (std::find_if(std::begin(kReplayStartFiles), std::end(kReplayStartFiles),
                         [&](const char* n) { return f.name == n; }) == std::end(kReplayStartFiles)) {
            Log::Error(Str("The replay's start file \"", f.name, "\" is not a save file; refused"));
            return false;
        }
        std::string error;
        if (!WriteFileAtomic(gameDir / f.name, f.bytes, &error)) {
            Log::Error(Str("The replay's start file could not be written: ", error));
            return false;
        }
    }
    options.seed = data.seed;
    options.seedGiven = true;
    // The recorded flow, whatever the scene now authors or the command line asks.
    if (!data.flow.empty()) options.flow = data.flow;
    // The recorded content overrides, in place of any on the command line (the game checks them as
    // it boots).
    options.overrides = data.overrides;
    // The offscreen and window hosts take the screen from the drawable, one pixel a window unit
    // offscreen.
    options.windowWidth = data.screenWidth;
    options.windowHeight = data.screenHeight;
    return true;
}

// Overrides the headless host's default of 1080x1920, so the size check in Booted can pass.
bool ReplaySession::ScreenSize(int& width, int& height) const {
    width = data.screenWidth;
    height = data.screenHeight;
    return true;
}

std::unique_ptr<InputSource> ReplaySession::Input(std::unique_ptr<InputSource> host) {
    // The recorded events are the whole input; a bot or the window would add to them.
    hostInput = std::move(host);
    return std::make_unique<PlaybackInputSource>(data.events);
}

bool ReplaySession::Booted(Engine& rt) {
    const uint64_t digest = AssetDigest(rt.AssetDir());
    if (digest != data.assetDigest) {
        Log::Error(Str("The replay was recorded with other assets (digest ", Hex(data.assetDigest), "; ",
                       rt.AssetDir().string(), " has ", Hex(digest), "); refused"));
        return false;
    }
    if (rt.screen.width != data.screenWidth || rt.screen.height != data.screenHeight) {
        Log::Error(Str("The replay was recorded on a ", data.screenWidth, "x", data.screenHeight,
                       " screen; this one is ", rt.screen.width, "x", rt.screen.height, "; refused"));
        return false;
    }
    if (data.step != rt.Options().headlessStep) {
        Log::Error(Str("The replay was recorded with a time step of ", data.step, " s; this run steps ",
                       rt.Options().headlessStep, " s; refused"));
        return false;
    }
    AddGameHashParts(hasher, rt, FindGame(data.game));
    if (verify && hasher.Names() != data.partNames) {
        Log::Error("The replay's state hash has other parts than this build's; it cannot be verified");
        return false;
    }
    rt.AddSystem(std::make_unique<Tap>(rt, *this));
    return true;
}

// Expects frames in ascending order, as nextHash only moves forward through the recorded list. A
// frame without a recorded hash is passed over and not counted as checked.
void ReplaySession::Check(int64_t frame, const std::vector<uint64_t>& values) {
    // Stops after the first mismatch, so the message names the frame where the runs parted and not
    // a later consequence.
    if (!verify || failed) return;
    while (nextHash < data.hashes.size() && data.hashes[nextHash].frame < frame) ++nextHash;
    if (nextHash >= data.hashes.size() || data.hashes[nextHash].frame != frame) return;
    const ReplayHash& recorded = data.hashes[nextHash++];
    ++checked;
    std::string parts;
    for (size_t i = 0; i < values.size() && i < recorded.values.size(); ++i)
        if (values[i] != recorded.values[i]) parts += (parts.empty() ? "" : ", ") + data.partNames[i];
    if (parts.empty()) return;
    failed = true;
    // Fits the verb to the number of parts: one name has no comma and gives "texture differs", two
    // give "texture, counts differ".
    mismatch = Str("frame ", frame, ": ", parts, " differ", parts.find(',') == std::string::npos ? "s" : "");
}

// Called after a step, so ran counts finished frames: with an interval of 30 the first pictures
// are frame-000030.png and frame-000060.png. The headless host passes no writer, which skips them.
// Returning false ends the host's loop on the frame where Check failed.
bool ReplaySession::AfterFrame(Engine& rt, const ScreenshotWriter& screenshot) {
    const int64_t ran = rt.time.frameCount;
    if (screenshotEvery > 0 && screenshot && ran % screenshotEvery == 0) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06" PRId64 ".png", ran);
        screenshot(screenshotDir / name);
    }
    return !failed;
}

int ReplaySession::Finish(Engine& rt, int hostExitCode) {
    if (!failed && rt.time.frameCount == data.frames) Check(data.frames, hasher.Compute());
    if (failed) {
        std::printf("replay mismatch at %s\n", mismatch.c_str());
        std::fflush(stdout);
        Log::Error(Str("Replay differs from the recording at ", mismatch));
        return kExitCheckFailed;
    }
    if (hostExitCode != 0) return hostExitCode;
    if (verify) {
        if (rt.time.frameCount != data.frames) {
            Log::Error(Str("Replay stopped after ", rt.time.frameCount, " of ", data.frames, " frames"));
            return kExitCheckFailed;
        }
        // A replay without hashes proves nothing: a verification that compared none has failed.
        if (checked == 0) {
            std::printf("replay not verified: %" PRId64
                        " frames ran, but the replay holds no state hash to check\n",
                        data.frames);
            std::fflush(stdout);
            Log::Error("The replay holds no state hash for its frames, so it cannot be verified");
            return kExitCheckFailed;
        }
        std::printf("replay verified: %" PRId64 " frames, %zu state hashes match\n", data.frames, checked);
        std::fflush(stdout);
    }
    Log::Info(Str("Replayed ", rt.time.frameCount, " frames"));
    return 0;
}

int RunReplay(const AppOptions& options) {
    ReplayParse parsed = ReadReplayFile(options.replayFile);
    if (!parsed.data) {
        Log::Error(parsed.error);
        return kExitFailed;
    }
    if (options.screenshotEvery > 0 && !options.offscreen) {
        Log::Error("--screenshot-every needs the OpenGL renderer; replay with --offscreen");
        return 1;
    }
    // Declared outside the host call, so the session outlives the engine and its destructor
    // deletes the temporary folder only after the engine is gone.
    ReplaySession session(std::move(*parsed.data), options.verify, options.screenshotEvery,
                          options.screenshotDir);
    // Prepare changes the options, so it gets a copy and the caller's stay as given.
    AppOptions o = options;
    if (!session.Prepare(o)) return kExitFailed;
    return o.headless ? RunHeadless(o, &session) : RunWindowed(o, &session);
}

}  // namespace kest
