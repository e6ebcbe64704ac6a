/*
 * Scene loading is run against a small build list written to a temporary folder, with results read
 * from a shared event list and the log. The build list has to be loaded before scenes are asked
 * for, and its order gives the indices: Game is 0 and Other is 1. A load by name waits for the end
 * of the frame, while LoadSceneNow acts within the call.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "TempDir.h"

using namespace kest;

namespace {
std::vector<std::string> events;

struct Named : Component {
    void Awake() override { events.push_back(Name() + ":Awake"); }
    void OnDestroy() override { events.push_back(Name() + ":OnDestroy"); }
};

class SceneLoadTest : public ::testing::Test {
protected:
    SceneLoadTest() : rt(MakeOptions()) {}
    RuntimeOptions MakeOptions() {
        std::filesystem::create_directories(dir.path / "scenes");
        // The temporary stream closes at the end of the statement, so the whole list is written
        // before LoadBuildList reads it.
        std::ofstream(dir.path / "scenes" / "build.json") << R"({"scenes": ["Game", "Other"]})";
        RuntimeOptions o;
        o.assetDir = dir.path;
        return o;
    }
    void SetUp() override {
        events.clear();
        ASSERT_TRUE(rt.LoadBuildList());
        // A stand-in builder: each scene holds one object named after the scene.
        rt.SetSceneBuilder([](Runtime& r, const std::filesystem::path& file, Scene&) {
            r.CreateObject(file.stem().string()).AddComponent<Named>();
            return true;
        });
    }
    // Must stay before rt: members are built in declaration order, and MakeOptions writes into
    // this folder while rt is being initialised.
    TempDir dir;
    Runtime rt;
};
}  // namespace

TEST_F(SceneLoadTest, LoadReplacesSceneKeepsKeptAliveAndNotifies) {
    std::vector<std::pair<SceneInfo, SceneInfo>> changes;
    rt.AddSceneChangedListener([&](const SceneInfo& a, const SceneInfo& b) { changes.emplace_back(a, b); });
    ASSERT_TRUE(rt.LoadSceneNow(0));
    auto& keeper = rt.CreateObject("Keeper");
    keeper.AddComponent<Named>();
    rt.KeepAlive(keeper);
    Ref<SceneObject> keeperRef(&keeper);
    Ref<SceneObject> game(rt.FindObject("Game"));
    // Drops the Awake entries of Game and Keeper, so the later comparison sees just the switch; a
    // Keeper entry there would mean it was destroyed or woken again.
    events.clear();

    rt.LoadScene("Other");
    EXPECT_TRUE(game);  // carried out at the end of the frame
    rt.Step();
    EXPECT_FALSE(game);
    EXPECT_TRUE(keeperRef);
    EXPECT_TRUE(keeperRef->IsKeptAlive());
    EXPECT_EQ(events, (std::vector<std::string>{"Game:OnDestroy", "Other:Awake"}));
    EXPECT_EQ(rt.ActiveScene().Name(), "Other");
    EXPECT_EQ(rt.ActiveScene().BuildIndex(), 1);
    // The first change is from LoadSceneNow(0), the second from the load of Other.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1].first, (SceneInfo{"Game", 0}));
    EXPECT_EQ(changes[1].second, (SceneInfo{"Other", 1}));
}

TEST_F(SceneLoadTest, UnknownScenesAreReportedAndIgnored) {
    LogCapture cap;
    rt.LoadScene("Nowhere");
    rt.LoadScene(7);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Scene 'Nowhere' is not in the build list"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Scene with build index 7 is not in the build list (2 scenes)"));
}

TEST(SceneBuildList, MalformedListNamesFileAndPath) {
    TempDir dir;
    std::filesystem::create_directories(dir.path / "scenes");
    // The number is the second element, so the reported path is /scenes/1, counted from zero.
    std::ofstream(dir.path / "scenes" / "build.json") << R"({"scenes": ["Game", 3]})";
    RuntimeOptions o;
    o.assetDir = dir.path;
    Runtime rt(o);
    LogCapture cap;
    EXPECT_FALSE(rt.LoadBuildList());
    EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "build.json at /scenes/1: expected a scene name"));
}
