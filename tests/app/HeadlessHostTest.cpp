#include <gtest/gtest.h>

#include <fstream>

#include "app/Host.h"
#include "runtime/core/Log.h"
#include "TempDir.h"

using namespace kest;

TEST(HeadlessHost, RunsFramesOfSceneZeroAndExitsZero) {
    TempDir data;
    AppOptions o;
    o.headless = true;
    o.frames = 5;
    o.dataDir = data.path;
    EXPECT_EQ(RunHeadless(o), 0);
}

TEST(HeadlessHost, StopsWithAClearMessageWhenAssetsOrSceneZeroAreUnusable) {
    TempDir data, assets;
    AppOptions o;
    o.headless = true;
    o.frames = 1;
    o.dataDir = data.path;
    o.assetDir = assets.path / "missing";
    {
        LogCapture cap;
        EXPECT_NE(RunHeadless(o), 0);
        EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "does not exist or is not a folder"));
    }
    std::filesystem::create_directories(assets.path / "scenes");
    std::ofstream(assets.path / "scenes" / "build.json") << R"({"scenes": []})";
    o.assetDir = assets.path;
    LogCapture cap;
    EXPECT_NE(RunHeadless(o), 0);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "The scene build list is empty; scene 0 is required"));
}

// A level still undecided at the cap is reported by its own number with both bars, restarted, and
// the run goes on; the exit code says that a level went undecided.
TEST(HeadlessHost, UndecidedLevelsAreReportedByNumberAndRestarted) {
    TempDir data;
    AppOptions o;
    o.headless = true;
    o.bot = true;
    o.levels = 2;
    o.maxLevelSeconds = 3;  // far too short for either side to win
    o.dataDir = data.path;
    testing::internal::CaptureStdout();
    const int rc = RunHeadless(o);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 1);
    const std::string line = "level 1: undecided after 3 s of play; fills player ";
    const size_t first = out.find(line);
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find(line, first + 1), std::string::npos) << out;  // restarted and reported again
    EXPECT_EQ(out.find("level 2"), std::string::npos) << out;
}
