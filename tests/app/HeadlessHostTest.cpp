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
