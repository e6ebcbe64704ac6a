// The level: loading by number, spawning and colouring, the fill bars, the pointer and the winner,
// and the replacement of a thrower that fell into a hole.
#include <gtest/gtest.h>

#include <vector>

#include "GameWorld.h"
#include "PaintTestSupport.h"
#include "games/paint/AIController.h"
#include "games/paint/CameraController.h"
#include "games/paint/PaintArea.h"
#include "games/paint/Painter.h"
#include "games/paint/PlayerControllerSoftbody.h"
#include "games/paint/UIManager.h"
#include "runtime/core/Log.h"
#include "runtime/core/Transform.h"
#include "runtime/physics/SoftBody.h"
#include "runtime/render/Camera.h"
#include "runtime/render/ParticleEffect.h"
#include "runtime/ui/RectTransform.h"

using namespace kest;
using namespace kest::test;

namespace {

class LevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.Boot();
        world.rt->Step();
        ASSERT_TRUE(Level::instance);
    }
    GameWorld world;
};

// Stamps exactly `count` pixels for one side: full 256-wide rows, then part of one more row.
void PaintPixels(PaintSurface& surface, int count, bool player, int firstRow) {
    const int rows = count / 256, rest = count % 256;
    const kest::Color colour = player ? surface.playerColor : surface.aiColor;
    if (rows > 0) {
        auto block = SolidBrush(256, rows, 255);
        // Corner row = trunc(v * 256) - rows / 2.
        const float v = (static_cast<float>(firstRow + rows / 2) + 0.5f) / 256.0f;
        surface.PaintOn({0.5f, v}, block.get(), colour, player);
    }
    if (rest > 0) {
        auto line = SolidBrush(rest, 1, 255);
        const float u = (static_cast<float>(rest / 2) + 0.5f) / 256.0f;
        surface.PaintOn({u, (static_cast<float>(firstRow + rows) + 0.5f) / 256.0f}, line.get(), colour, player);
    }
}

}  // namespace

TEST_F(LevelTest, LoadsTheNumberedLevelAndSetsItUp) {
    Level& level = world.TheLevel();
    EXPECT_EQ(level.GetSceneObject().Name(), "Level");
    ASSERT_TRUE(level.player);
    ASSERT_TRUE(level.ai);
    ASSERT_TRUE(level.area);
    // Both throwers are whole copies under the first child, at their spawn points, waiting.
    EXPECT_EQ(world.Throwers().ChildCount(), 2);
    EXPECT_EQ(level.player->GetTransform().Parent()->Parent(), &world.Throwers());
    EXPECT_NEAR(level.ai->GetTransform().Position().z, 2.0f, 0.3f);
    EXPECT_NEAR(level.player->GetTransform().Position().z, -2.0f, 0.3f);
    EXPECT_FALSE(level.player->move);
    EXPECT_FALSE(level.ai->move);
    // Colours reach the surface, both brushes and both bars.
    EXPECT_EQ(level.area->playerColor, level.playerColor);
    EXPECT_EQ(level.area->aiColor, level.AIColor);
    EXPECT_EQ(level.player->mPainter->brushColor, level.playerColor);
    EXPECT_EQ(level.ai->mPainter->brushColor, level.AIColor);
    EXPECT_EQ(UIManager::instance->playerFill->color, level.playerColor);
    EXPECT_EQ(UIManager::instance->AIFill->color, level.AIColor);
    // Camera values.
    EXPECT_FLOAT_EQ(Camera::Main()->fieldOfView, 52);
    CameraController& rig = *CameraController::instance.Get();
    EXPECT_FLOAT_EQ(rig.xOffset, -0.3f);
    EXPECT_FLOAT_EQ(rig.yOffset, 0);
    EXPECT_FLOAT_EQ(rig.zOffset, -1);
    // The start lets both throw.
    level.OnGameStarted();
    EXPECT_TRUE(level.player->move);
    EXPECT_TRUE(level.ai->move);
    EXPECT_TRUE(level.ai.As<AIController>()->throwRoutine);
}

TEST(LevelManagerTest, FollowsTheSceneNumberOrLogsAMissingLevel) {
    {
        GameWorld world;
        world.Boot(5);
        world.rt->Step();
        EXPECT_TRUE(Level::instance);
    }
    GameWorld world;
    world.Boot(7);
    LogCapture cap;
    world.rt->Step();
    EXPECT_FALSE(Level::instance);
    EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "the level template \"level-7\" is missing"));
}

// Bars, pointer and winner for given counts on the 256 x 256 surface.
TEST_F(LevelTest, FillsPointerAndWinner) {
    struct Case {
        int player, ai;
        float playerFill, aiFill, pointerX;
        std::vector<bool> reports;
    };
    const Case cases[] = {
        {0, 0, 0.5f, 0.5f, 0, {}},
        {22938, 0, 0.8500061f, 0.1499939f, 150.5f, {true}},
        {22937, 0, 0.8499908f, 0.1500092f, 150.49f, {}},
        {0, 22938, 0.1499939f, 0.8500061f, -150.5f, {false}},
        {30000, 7062, 0.8500061f, 0.1499939f, 150.5f, {true}},
        {65536, 0, 1, 0, 430, {true}},  // beyond the range: clamped, still decided
    };
    Level& level = world.TheLevel();
    std::vector<bool> reports;
    level.finishEvent.AddListener([&](bool v) { reports.push_back(v); });
    UIManager& hud = *UIManager::instance.Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.player << " vs " << c.ai);
        level.area->Construct(256, 256);
        PaintPixels(*level.area, c.player, true, 0);
        PaintPixels(*level.area, c.ai, false, 120);
        ASSERT_EQ(level.area->playerPixelCount(), c.player);
        ASSERT_EQ(level.area->aiPixelCount(), c.ai);
        reports.clear();
        level.UpdateFills();
        EXPECT_NEAR(hud.playerFill->FillAmount(), c.playerFill, 1e-5f);
        EXPECT_NEAR(hud.AIFill->FillAmount(), c.aiFill, 1e-5f);
        EXPECT_NEAR(hud.pointer->GetRectTransform().anchoredPosition.x, c.pointerX, 0.02f);
        EXPECT_FLOAT_EQ(hud.pointer->GetRectTransform().anchoredPosition.y, 0);
        EXPECT_EQ(reports, c.reports);
    }
}

// Take-over events can drive a count below zero (here side colours so close that every player stamp
// over paint is a take-over): the bars clamp to 0..1 and the clamped bar decides.
TEST_F(LevelTest, CountsBelowZeroShowClampedBars) {
    Level& level = world.TheLevel();
    std::vector<bool> reports;
    level.finishEvent.AddListener([&](bool v) { reports.push_back(v); });
    PaintArea& area = *level.area;
    area.Construct(256, 256);
    area.playerColor = {1, 0, 0, 1};
    area.aiColor = {0.9f, 0, 0, 1};
    auto dot = SolidBrush(1, 1, 255);
    for (int i = 0; i < 40000; ++i) area.PaintOn({0.5f, 0.5f}, dot.get(), area.playerColor, true);
    ASSERT_EQ(area.paintedPixelCount(), 1);
    ASSERT_EQ(area.playerPixelCount(), 40000);
    ASSERT_EQ(area.aiPixelCount(), -39999);

    level.UpdateFills();
    UIManager& hud = *UIManager::instance.Get();
    EXPECT_FLOAT_EQ(hud.playerFill->FillAmount(), 1);
    EXPECT_FLOAT_EQ(hud.AIFill->FillAmount(), 0);
    EXPECT_EQ(reports, std::vector<bool>{true});
}

// A blob that drops into a hole, or off the edge, stops throwing and is replaced once, 3 s after it
// entered the first "Hole" trigger, although it passes a second one on the way down.
TEST_F(LevelTest, FallenThrowerIsReplacedOnceThreeSecondsLater) {
    Level& level = world.TheLevel();
    level.OnGameStarted();
    const Ref<PlayerControllerSoftbody> oldPlayer = level.player.As<PlayerControllerSoftbody>();
    const Ref<AIController> oldAI = level.ai.As<AIController>();
    // The player over the hole cell (column 2, row 2 of the 8 x 8 picture: centre (-1.5, 1.5)); the
    // computer beyond the edge, so the wide trigger below the level catches it about 1 s later.
    oldPlayer->softBody->SetPosition({-1.5f, -0.3f, 1.5f});
    oldAI->softBody->SetPosition({7, 0.6f, 0});
    world.Seconds(0.5f);
    EXPECT_FALSE(oldPlayer->move);
    EXPECT_TRUE(oldAI->move);
    world.Seconds(0.8f);
    EXPECT_FALSE(oldAI->move);
    world.Seconds(1.5f);  // 2.8 s
    EXPECT_TRUE(oldPlayer);
    EXPECT_EQ(level.player.Get(), oldPlayer.Get());
    world.Seconds(0.5f);  // 3.3 s
    EXPECT_FALSE(oldPlayer);
    ASSERT_TRUE(level.player);
    EXPECT_TRUE(level.player->move);
    EXPECT_EQ(level.player->mPainter->brushColor, level.playerColor);
    EXPECT_NEAR(level.player->GetTransform().Position().z, -2.0f, 0.3f);
    EXPECT_TRUE(oldAI);
    world.Seconds(1.0f);  // 4.3 s
    EXPECT_FALSE(oldAI);
    ASSERT_TRUE(level.ai);
    EXPECT_TRUE(level.ai->move);
    EXPECT_TRUE(level.ai.As<AIController>()->throwRoutine);
    EXPECT_EQ(level.ai->mPainter->brushColor, level.AIColor);
    world.Seconds(3.0f);  // the later trigger entries of the fallen blobs changed nothing
    EXPECT_EQ(world.Throwers().ChildCount(), 2);
}

// A scene reload leaves the static instances reading none until the next level and HUD awake.
TEST_F(LevelTest, InstancesReadNoneOnceTheirObjectsAreGone) {
    world.rt->Destroy(world.TheLevel().GetSceneObject());
    world.rt->Destroy(UIManager::instance->GetSceneObject());
    world.rt->Step();
    EXPECT_FALSE(Level::instance);
    EXPECT_FALSE(UIManager::instance);
}

// A level template may bind finishEvent to its own components: each raise reaches them.
TEST(LevelFinishEventTest, BindsFromTheLevelTemplate) {
    GameWorld world;
    std::string level = kTestLevel;
    const std::string fields = "\"cameraFOV\": 52,";
    level.replace(level.find(fields), fields.size(),
                  fields + R"( "finishEvent": [{"target": {"ref": "Confetti", "component": "ParticleEffect"},
                                                "method": "Play"}],)");
    // A second child, after the throwers' container (which must stay the first).
    const std::string throwers = R"({"name": "Throwers"},)";
    level.replace(level.find(throwers), throwers.size(),
                  throwers + R"( {"name": "Confetti", "components": [
                      {"type": "ParticleEffect", "fields": {"playOnAwake": false}}]},)");
    world.Write("resources/level-1.json", level);
    world.Boot();
    world.rt->Step();
    ASSERT_TRUE(Level::instance);
    const ParticleEffect* confetti = world.TheLevel().GetTransform().Find("Confetti")->GetSceneObject().GetComponent<ParticleEffect>();
    ASSERT_NE(confetti, nullptr);
    EXPECT_FALSE(confetti->IsPlaying());
    world.TheLevel().finishEvent.Invoke(true);
    EXPECT_TRUE(confetti->IsPlaying());
}
