// The rigid-body thrower as the player's thrower of a level: spawned and coloured like the soft-body
// one, painting as it rolls, pushed on release, and replaced 3 s after it dropped into a hole.
#include <gtest/gtest.h>

#include "GameWorld.h"
#include "games/paint/InputController.h"
#include "games/paint/PaintArea.h"
#include "games/paint/Painter.h"
#include "games/paint/PlayerController.h"
#include "runtime/core/Transform.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/render/LineRenderer.h"
#include "runtime/render/ParticleEffect.h"

using namespace kest;
using namespace kest::test;

namespace {

// SetUp writes this to resources/player/0.json. The blob is a child of the template's root, so a
// test has to climb two parents from it to reach the throwers' node.
constexpr const char* kRigidPlayer = R"({"type": "ObjectTemplate", "root": {
  "name": "Player",
  "children": [{"name": "Blob", "components": [
      {"type": "Rigidbody", "fields": {"mass": 1}},
      {"type": "SphereCollider", "fields": {"radius": 0.4}},
      {"type": "PlayerController", "fields": {"force": 200}},
      {"type": "LineRenderer"},
      {"type": "Painter", "fields": {"brushTexture": {"resource": "textures/brush"}}},
      {"type": "ParticleEffect", "fields": {"playOnAwake": false}}]}]}})";

class RigidThrowerTest : public ::testing::Test {
protected:
    // The template must be written before Boot so that the level spawns this player. One step
    // later the level and its player must exist; a failed assertion here keeps the test bodies
    // from running on an empty `player`.
    void SetUp() override {
        world.Write("resources/player/0.json", kRigidPlayer);
        world.Boot();
        world.rt->Step();
        ASSERT_TRUE(Level::instance);
        player = world.TheLevel().player.As<PlayerController>();
        ASSERT_TRUE(player);
    }
    GameWorld world;
    Ref<PlayerController> player;
};

TEST_F(RigidThrowerTest, SpawnsColouredAndPaintsTheFloor) {
    Level& level = world.TheLevel();
    EXPECT_EQ(player->GetTransform().Parent()->Parent(), &world.Throwers());
    EXPECT_NEAR(player->GetTransform().Position().z, -2.0f, 0.3f);
    EXPECT_TRUE(player->mRigidbody);
    EXPECT_TRUE(player->mLine);
    EXPECT_FALSE(player->move);
    EXPECT_EQ(player->mPainter->brushColor, level.playerColor);
    EXPECT_EQ(player->GetComponent<ParticleEffect>()->startColor, level.playerColor);

    world.Seconds(1);  // dropped onto the floor and painting below itself
    EXPECT_GT(level.area->playerPixelCount(), 0);
    level.OnGameStarted();
    EXPECT_TRUE(player->move);
}

// The second of settling and the zeroed velocity leave the throw as the only source of sideways
// speed. `input` is set by hand, so no drag is needed, and the velocity is read after a step, once
// physics has taken up the push.
TEST_F(RigidThrowerTest, ReleasePushesAlongThePull) {
    world.Seconds(1);
    player->mRigidbody->SetVelocity(Vec3(0));
    InputController::instance->input = {1, 0};
    player->Throw();
    world.rt->Step();
    EXPECT_GT(player->mRigidbody->Velocity().x, 0.5f);
}

TEST_F(RigidThrowerTest, FallsIntoAHoleAndIsReplacedThreeSecondsLater) {
    Level& level = world.TheLevel();
    level.OnGameStarted();
    // A copy, because `level.player` is pointed at the replacement later, while this one must go
    // on naming the old blob to show when it dies.
    const Ref<PlayerController> old = player;
    // Over the hole cell (column 2, row 2 of the 8 x 8 picture: centre (-1.5, 1.5)).
    old->GetTransform().SetPosition({-1.5f, 0.3f, 1.5f});
    world.Seconds(0.5f);
    EXPECT_FALSE(old->move);
    // The checks at 2.8 s and 3.3 s bracket the 3 s delay, leaving room for the short fall before
    // the countdown begins.
    world.Seconds(2.3f);  // 2.8 s
    EXPECT_TRUE(old);
    EXPECT_EQ(level.player.Get(), old.Get());
    world.Seconds(0.5f);  // 3.3 s
    EXPECT_FALSE(old);
    const Ref<PlayerController> replacement = level.player.As<PlayerController>();
    ASSERT_TRUE(replacement);
    EXPECT_TRUE(replacement->move);
    EXPECT_EQ(replacement->mPainter->brushColor, level.playerColor);
    EXPECT_NEAR(replacement->GetTransform().Position().z, -2.0f, 0.3f);
    // Counts the nodes directly under the throwers: if the old blob's root stayed behind after the
    // swap, there would be 3.
    EXPECT_EQ(world.Throwers().ChildCount(), 2);
}

}  // namespace
