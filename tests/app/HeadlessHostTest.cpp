#include <gtest/gtest.h>

#include <fstream>

#include "app/Host.h"
#include "root/KestTemplate.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Log.h"
#include "runtime/core/Transform.h"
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

// The browser's start-up in steps, with the template's resources loaded in slices beforehand, boots
// the same game as BootRuntime: the same resources loaded, the same objects in scene 0, and as many
// steps as it took slices (one resource each with the shortest slice).
TEST(HeadlessHost, ABootInSlicesBootsTheSameGame) {
    const auto boot = [](double slice, int& steps, size_t& resources, size_t& objects) {
        TempDir data;
        AppOptions o;
        o.headless = true;
        o.dataDir = data.path;
        RuntimeBoot booting(o, HostBackends{}, slice);
        RuntimeBoot::Step step = RuntimeBoot::Step::Next;
        for (steps = 0; step == RuntimeBoot::Step::Next && steps < 10000; ++steps) step = booting.Next();
        ASSERT_EQ(step, RuntimeBoot::Step::Done);
        EXPECT_EQ(booting.Next(), RuntimeBoot::Step::Done) << "done stays done";
        EXPECT_EQ(booting.ExitCode(), 0);
        std::unique_ptr<Engine> rt = booting.TakeEngine();
        ASSERT_NE(rt, nullptr);
        resources = rt->Resources().LoadedCount();
        objects = rt->FindComponents<Transform>(true).size();
        rt.reset();
        KestTemplate::ResetAccessors();
    };
    int wholeSteps = 0, slicedSteps = 0;
    size_t wholeResources = 0, slicedResources = 0, wholeObjects = 0, slicedObjects = 0;
    boot(0, wholeSteps, wholeResources, wholeObjects);
    boot(1e-9, slicedSteps, slicedResources, slicedObjects);
    EXPECT_EQ(wholeSteps, 2);
    EXPECT_GT(slicedSteps, 20) << "one step per resource of the template root";
    EXPECT_EQ(slicedResources, wholeResources);
    EXPECT_EQ(slicedObjects, wholeObjects);
}
