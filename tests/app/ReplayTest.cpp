// Recording and replaying whole runs: a bot run of two levels replays with the same hashes and the same
// save files; a changed input is caught at the first hash after it; an offscreen replay matches the
// headless recording; replays of other builds or assets are refused with what differs.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "TempDir.h"
#include "app/Host.h"
#include "app/Replay.h"
#include "persistence/SaveCodec.h"
#include "render/gl/GlProbe.h"
#include "runtime/core/Log.h"
#include "runtime/storage/FileIo.h"

using namespace kest;

namespace {

// Reads a whole file as raw bytes. A file that cannot be opened gives an empty vector, not an
// error, so two missing files would compare equal; check that one exists before relying on a
// match.
std::vector<uint8_t> Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Reads a replay and records a test failure if it cannot. It returns a value, so it cannot use
// ASSERT, which needs a void function; the caller goes on with an empty ReplayData.
ReplayData Load(const std::filesystem::path& file) {
    ReplayParse parsed = ReadReplayFile(file);
    EXPECT_TRUE(parsed.data) << parsed.error;
    return parsed.data ? std::move(*parsed.data) : ReplayData{};
}

// Records a headless bot run into `file` (levels > 0: that many levels, else `frames` frames).
int Record(const std::filesystem::path& dataDir, const std::filesystem::path& file, int levels,
           int frames = -1, const std::string& flow = {}, const std::string& overrides = {}) {
    AppOptions o;
    o.overrides = overrides;
    o.headless = true;
    o.bot = true;
    o.levels = levels;
    o.frames = frames;
    o.dataDir = dataDir;
    o.flow = flow;
    RecordSession session(o, file);
    testing::internal::CaptureStdout();
    const int code = RunHeadless(o, &session);
    testing::internal::GetCapturedStdout();
    return code;
}

// The exit code of a replay and what it printed, which names the verified frames or the first
// mismatch.
struct ReplayRun {
    int code = 0;
    std::string out;
};

// Replays a file with its hashes checked. Headless and offscreen exclude each other, and
// screenshots, one every 300 frames, are taken if a folder is given.
ReplayRun Replay(const std::filesystem::path& file, const std::filesystem::path& dataDir,
                 bool offscreen = false, const std::filesystem::path& shots = {}) {
    AppOptions o;
    if (!shots.empty()) {
        o.screenshotEvery = 300;
        o.screenshotDir = shots;
    }
    o.headless = !offscreen;
    o.offscreen = offscreen;
    o.mute = true;
    o.replayFile = file;
    o.verify = true;
    o.dataDir = dataDir;
    testing::internal::CaptureStdout();
    ReplayRun run;
    run.code = RunReplay(o);
    run.out = testing::internal::GetCapturedStdout();
    return run;
}

// A failed ASSERT leaves just this function, not the test that called it, so the test carries on
// with the failure recorded.
void Save(const std::filesystem::path& file, const ReplayData& d) {
    std::string error;
    ASSERT_TRUE(WriteReplayFile(file, d, error)) << error;
}

// One bot run of two levels, shared by the tests that only read it.
class RecordedRun : public testing::Test {
protected:
    // Runs once before the first test of the suite, because playing two levels is too slow to
    // repeat for each. Its exit code is kept, and the tests assert it before they open the file.
    static void SetUpTestSuite() {
        dir = new TempDir;
        code = Record(dir->path / "recorded", dir->path / "run.rpl", 2);
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    static std::filesystem::path File() { return dir->path / "run.rpl"; }
    static inline TempDir* dir = nullptr;
    // Stays at -1 until a recording has finished, so an ASSERT for 0 also catches one that never
    // ran.
    static inline int code = -1;
};

TEST_F(RecordedRun, ReplaysWithTheSameHashesAndTheSameSaveFiles) {
    ASSERT_EQ(code, 0);
    const ReplayData d = Load(File());
    EXPECT_GT(d.frames, 600);
    EXPECT_GT(d.events.size(), 10u);
    EXPECT_EQ(d.hashes.size(), static_cast<size_t>(d.frames / ReplayData::kHashInterval + 1));
    EXPECT_EQ(d.partNames, (std::vector<std::string>{"texture", "counts", "records", "bodies", "scene"}));
    EXPECT_EQ(d.flow, "plain") << "the shipped scene's flow";

    TempDir replayed;
    const ReplayRun run = Replay(File(), replayed.path);
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("replay verified: " + std::to_string(d.frames) + " frames"), std::string::npos)
        << run.out;
    int compared = 0;
    for (const char* name : kReplayStartFiles) {
        const auto recorded = dir->path / "recorded" / name;
        if (!std::filesystem::exists(recorded)) continue;
        EXPECT_EQ(Bytes(recorded), Bytes(replayed.path / name)) << name;
        ++compared;
    }
    EXPECT_GE(compared, 2);  // levels.dat and preferences.json at least
}

// A run recorded with --flow rewards replays in that flow without being told: the won level's coins
// are in the replayed shop record, and every hash (the records' included) matches.
TEST(Replay, TheRecordedFlowIsTheOneReplayed) {
    TempDir t;
    ASSERT_EQ(Record(t.path / "recorded", t.path / "rewards.rpl", 1, -1, "rewards"), 0);
    EXPECT_EQ(Load(t.path / "rewards.rpl").flow, "rewards");
    const ReplayRun run = Replay(t.path / "rewards.rpl", t.path / "replayed");
    ASSERT_EQ(run.code, 0) << run.out;
    const auto shop = KestTemplateNamespace::DecodeShop(Bytes(t.path / "replayed" / "configuration.dat"));
    ASSERT_TRUE(shop.Ok());
    EXPECT_GE(shop.record->coins, 50) << "the rewarding flow paid for the win";
}

// A run with content overrides keeps them in its replay and plays them again: the replay verifies; the
// same replay with its overrides taken out does not (the computer's thrower plays otherwise).
TEST(Replay, ContentOverridesAreRecordedAndReplayed) {
    TempDir t;
    ASSERT_EQ(Record(t.path / "recorded", t.path / "strong.rpl", -1, 600, {}, "1:force=3,brush=68"), 0);
    ReplayData d = Load(t.path / "strong.rpl");
    EXPECT_EQ(d.overrides, "1:force=3,brush=68");
    const ReplayRun run = Replay(t.path / "strong.rpl", t.path / "replayed");
    EXPECT_EQ(run.code, 0) << run.out;
    d.overrides.clear();
    Save(t.path / "plain.rpl", d);
    EXPECT_EQ(Replay(t.path / "plain.rpl", t.path / "replayed-plain").code, kExitCheckFailed);
}

// Both runs have the same options and start without saves. A difference would mean that something
// else, such as the wall clock or a memory address, had got into the simulation.
TEST_F(RecordedRun, ASecondRecordingOfTheSameRunHasTheSameHashes) {
    ASSERT_EQ(code, 0);
    TempDir again;
    ASSERT_EQ(Record(again.path / "data", again.path / "run.rpl", 2), 0);
    const ReplayData a = Load(File()), b = Load(again.path / "run.rpl");
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_TRUE(a.events == b.events);
    // The loop indexes both lists, so unequal sizes must stop the test here.
    ASSERT_EQ(a.hashes.size(), b.hashes.size());
    for (size_t i = 0; i < a.hashes.size(); ++i) {
        EXPECT_EQ(a.hashes[i].frame, b.hashes[i].frame);
        EXPECT_EQ(a.hashes[i].values, b.hashes[i].values) << "at frame " << a.hashes[i].frame;
    }
}

TEST_F(RecordedRun, AChangedInputIsReportedAtTheFirstHashAfterIt) {
    ASSERT_EQ(code, 0);
    ReplayData d = Load(File());
    // The press of the first pull 5 s into the run, while level 1 is surely being played (a press
    // followed by moves, not a menu tap): the throw changes, so the bodies part differs at the next
    // hash.
    int64_t changedFrame = -1;
    // The bound is i + 1 because the condition also looks at the event after the press. The search
    // ends with the first match, as changedFrame is then no longer negative.
    for (size_t i = 0; i + 1 < d.events.size() && changedFrame < 0; ++i)
        if (d.events[i].frame > 300 && d.events[i].event.kind == InputEvent::Kind::PointerDown &&
            d.events[i + 1].event.kind == InputEvent::Kind::PointerMove) {
            // Just the input changes; the recorded hashes stay as they were, so the replay runs
            // the new throw against the old results. Save encodes the file again, so its checksum
            // is right and the change is not taken for damage.
            d.events[i].event.position.y += 150;
            changedFrame = d.events[i].frame;
        }
    ASSERT_GE(changedFrame, 0);
    TempDir t;
    Save(t.path / "changed.rpl", d);
    const ReplayRun run = Replay(t.path / "changed.rpl", t.path / "data");
    EXPECT_EQ(run.code, kExitCheckFailed) << run.out;
    // Intervals are counted from frame 0 and hashed on their last frame. With an interval of 60, a
    // press at frame 310 gives (310 / 60 + 1) * 60 - 1 = 359. A press on frame 359 itself also
    // gives 359, since a frame's input acts before its hash.
    const int64_t expected = (changedFrame / ReplayData::kHashInterval + 1) * ReplayData::kHashInterval -
                             1;  // the next hashed frame
    EXPECT_NE(run.out.find("replay mismatch at frame " + std::to_string(expected) + ": "), std::string::npos)
        << run.out << " (changed frame " << changedFrame << ")";
    EXPECT_NE(run.out.find("bodies"), std::string::npos) << run.out;
}

TEST_F(RecordedRun, AReplayOfAnotherVersionOrOtherAssetsOrIntoSavesIsRefused) {
    ASSERT_EQ(code, 0);
    TempDir t;
    ReplayData d = Load(File());
    // The file is encoded again with a correct checksum, so the version is the one thing the
    // replay can object to.
    d.version = "0.0.1-other";
    Save(t.path / "version.rpl", d);
    {
        LogCapture cap;
        // Each refusal gets a data folder of its own, so that leftover saves cannot be the reason.
        EXPECT_EQ(Replay(t.path / "version.rpl", t.path / "a").code, kExitFailed);
        EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "recorded with kest-paint 0.0.1-other"));
    }
    {
        // A data folder with saves in it is the player's: never overwritten by a replay.
        LogCapture cap;
        std::filesystem::create_directories(t.path / "mine");
        ASSERT_TRUE(WriteFileAtomic(t.path / "mine" / "levels.dat", std::vector<uint8_t>{1, 2, 3}));
        EXPECT_EQ(Replay(File(), t.path / "mine").code, kExitFailed);
        EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "already holds levels.dat"));
        // Refusing is not enough: the save must also be untouched, byte for byte.
        EXPECT_EQ(Bytes(t.path / "mine" / "levels.dat"), (std::vector<uint8_t>{1, 2, 3}));
    }
    d = Load(File());
    // Flipping the lowest bit gives a digest that differs from the recorded one whatever its
    // value.
    d.assetDigest ^= 1;
    Save(t.path / "assets.rpl", d);
    {
        LogCapture cap;
        EXPECT_EQ(Replay(t.path / "assets.rpl", t.path / "b").code, kExitFailed);
        EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "recorded with other assets"));
    }
}

TEST(Replay, OffscreenReplayMatchesTheHeadlessRecordingAndWritesItsScreenshots) {
    // Offscreen drawing needs a working GL; without it the test is skipped with the reason, not
    // failed.
    if (auto why = test::OffscreenGlMissing()) GTEST_SKIP() << *why;
    TempDir t;
    // With levels at -1 the run is limited by its 900 frames, which fixes the number of hashes and
    // screenshots expected below.
    ASSERT_EQ(Record(t.path / "recorded", t.path / "run.rpl", -1, 900), 0);
    const ReplayRun run = Replay(t.path / "run.rpl", t.path / "replayed", true, t.path / "shots");
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("replay verified: 900 frames, 16 state hashes match"), std::string::npos)
        << run.out;
    // 900 frames with a picture every 300 make three, the last one on the final frame.
    for (const char* shot : {"frame-000300.png", "frame-000600.png", "frame-000900.png"})
        EXPECT_TRUE(std::filesystem::exists(t.path / "shots" / shot)) << shot;
}

// F5's path: the recording keeps the run so far as a replay in the data folder, and goes on.
TEST(Replay, AMomentKeptMidRunReplaysUpToThatFrame) {
    // A session that leaves the run alone apart from asking the recorder, at frame 300, to keep
    // what it has so far. The input source and the exit code pass through unchanged.
    struct KeepAt : RunSession {
        RecordSession* record = nullptr;
        std::unique_ptr<InputSource> Input(std::unique_ptr<InputSource> host) override { return host; }
        bool Booted(Engine&) override { return true; }
        bool RunsUntilDone() const override { return true; }  // the host calls AfterFrame, up to --frames
        bool AfterFrame(Engine& rt, const ScreenshotWriter&) override {
            if (rt.time.frameCount == 300) {
                EXPECT_TRUE(record->KeepMoment(rt));
            }
            return true;
        }
        int Finish(Engine&, int code) override { return code; }
    };
    TempDir t;
    AppOptions o;
    o.headless = true;
    o.bot = true;
    o.frames = 420;
    o.dataDir = t.path / "data";
    RecordSession record(o, t.path / "whole.rpl");
    KeepAt keep;
    keep.record = &record;
    // RunHeadless takes a single session, so the pair lets the recorder and the one that triggers
    // it share the same run.
    SessionPair run(keep, record);
    ASSERT_EQ(RunHeadless(o, &run), 0);
    std::vector<std::filesystem::path> kept;
    for (const auto& e : std::filesystem::directory_iterator(o.dataDir / "replays")) kept.push_back(e.path());
    // The frame count is 300 once in a run, so one file is expected, and the checks below can use
    // kept[0].
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(Load(kept[0]).frames, 300);
    // Keeping a moment must not end or shorten the recording in progress, which still covers all
    // 420 frames.
    EXPECT_EQ(Load(t.path / "whole.rpl").frames, 420);
    const ReplayRun replay = Replay(kept[0], t.path / "replayed");
    EXPECT_EQ(replay.code, 0) << replay.out;
    // The kept part is a complete replay of its own: five full intervals and its final frame make
    // 6 hashes.
    EXPECT_NE(replay.out.find("replay verified: 300 frames, 6 state hashes match"), std::string::npos)
        << replay.out;
}

// A runner run keeps its own start files (from the runner/ sub-folder) and replays as the runner, even
// without --game; asking for the other game, or a folder holding either game's saves, is refused.
TEST(Replay, ARunnerRecordingReplaysAsTheRunnerFromItsOwnStartFiles) {
    TempDir t;
    AppOptions o;
    o.headless = true;
    o.bot = true;
    o.game = "runner";
    o.frames = 240;
    o.dataDir = t.path / "data";
    ASSERT_EQ(RunHeadless(o), 0);  // the runner's saves exist before the recording starts
    ASSERT_TRUE(std::filesystem::exists(o.dataDir / "runner" / "levels.dat"));
    {
        RecordSession record(o, t.path / "runner.rpl");
        ASSERT_EQ(RunHeadless(o, &record), 0);
    }
    const ReplayData d = Load(t.path / "runner.rpl");
    EXPECT_EQ(d.game, "runner");
    std::vector<std::string> names;
    for (const ReplayStartFile& f : d.startFiles) names.push_back(f.name);
    EXPECT_NE(std::find(names.begin(), names.end(), "levels.dat"), names.end());

    const ReplayRun run = Replay(t.path / "runner.rpl", t.path / "replayed");
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("replay verified: 240 frames, 5 state hashes match"), std::string::npos)
        << run.out;
    {
        LogCapture cap;
        AppOptions paint;
        paint.headless = true;
        paint.replayFile = t.path / "runner.rpl";
        paint.game = "paint";
        paint.gameGiven = true;
        paint.dataDir = t.path / "as-paint";
        EXPECT_EQ(RunReplay(paint), kExitFailed);
        EXPECT_TRUE(cap.ContainsFragment(
            LogLevel::Error, "The replay was recorded with --game runner; this run asks for --game paint"));
    }
    {
        LogCapture cap;
        EXPECT_EQ(Replay(t.path / "runner.rpl", o.dataDir).code, kExitFailed);
        EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "already holds runner/configuration.dat"));
    }
    {
        // A game this build does not have is refused by its name, before anything is played.
        ReplayData other = d;
        other.game = "chess";
        Save(t.path / "chess.rpl", other);
        LogCapture cap;
        EXPECT_EQ(Replay(t.path / "chess.rpl", t.path / "as-chess").code, kExitFailed);
        EXPECT_TRUE(cap.ContainsFragment(
            LogLevel::Error, "The replay was recorded with --game chess, which this build does not have"));
    }
}

// A verification that compared no hash has checked nothing, and fails.
TEST(Replay, AReplayWithoutHashesDoesNotVerify) {
    TempDir t;
    ASSERT_EQ(Record(t.path / "recorded", t.path / "run.rpl", -1, 90), 0);
    ReplayData d = Load(t.path / "run.rpl");
    ASSERT_FALSE(d.hashes.empty());
    d.hashes.clear();
    Save(t.path / "bare.rpl", d);
    const ReplayRun run = Replay(t.path / "bare.rpl", t.path / "replayed");
    EXPECT_EQ(run.code, kExitCheckFailed);
    EXPECT_NE(run.out.find("replay not verified: 90 frames ran, but the replay holds no state hash to check"),
              std::string::npos)
        << run.out;
}

TEST(Replay, ADamagedFileIsReportedWithItsByteOffset) {
    TempDir t;
    const auto file = t.path / "bad.rpl";
    // Four bytes that do not begin like a replay file, so the error points at byte 0 and not at a
    // missing field further on.
    const std::vector<uint8_t> bytes{'n', 'o', 'p', 'e'};
    ASSERT_TRUE(WriteFileAtomic(file, bytes));
    LogCapture cap;
    AppOptions o;
    o.headless = true;
    o.replayFile = file;
    EXPECT_EQ(RunReplay(o), kExitFailed);
    EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "is damaged: byte 0: not a replay file"));
}

}  // namespace
