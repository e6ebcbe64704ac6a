// The slingshot: drags on the input area measured into `input`, the aim line, the player's throw with
// its clamp and start gate, taps; and the computer's throw directions.
#include <gtest/gtest.h>

#include <cmath>

#include "GameWorld.h"
#include "games/paint/AIController.h"
#include "games/paint/InputController.h"
#include "games/paint/PlayerControllerSoftbody.h"
#include "runtime/core/Log.h"
#include "runtime/physics/SoftBody.h"
#include "runtime/render/LineRenderer.h"

using namespace kest;
using namespace kest::test;

namespace {

class ThrowerInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.Boot();
        world.rt->RunFrames(30);  // the blobs settle on the floor
        ASSERT_TRUE(InputController::instance);
        player = world.TheLevel().player.As<PlayerControllerSoftbody>().Get();
        ASSERT_NE(player, nullptr);
    }
    // A pull from `from` by `pull` pixels, held still for a few frames before the release.
    void Pull(Vec2 pull, int holdFrames = 3) {
        const int64_t now = world.rt->time.frameCount;
        const Vec2 from{540, 900};
        world.script->Press(ScriptedInputSource::When::Frame(now), from);
        for (int i = 1; i <= 6; ++i)
            world.script->Move(ScriptedInputSource::When::Frame(now + i), from + pull * (static_cast<float>(i) / 6.0f));
        world.rt->RunFrames(7 + holdFrames);
    }
    void Release() {
        world.script->Release(ScriptedInputSource::When::Frame(world.rt->time.frameCount), Vec2(0));
        world.rt->Step();
    }
    Vec3 VelocityChangeOfRelease() {
        const Vec3 before = player->softBody->Velocity();
        Release();
        return player->softBody->Velocity() - before;
    }
    GameWorld world;
    PlayerControllerSoftbody* player = nullptr;
};

}  // namespace

TEST(AimLine, ShadesFromGreenToRedWithThePull) {
    EXPECT_EQ(AimLineColor({0, 0}), Color(0, 1, 0, 1));
    EXPECT_EQ(AimLineColor({2.5f, 0}), Color(0.5f, 0.5f, 0, 1));
    EXPECT_EQ(AimLineColor({-1.5f, 1}), Color(0.5f, 0.5f, 0, 1));
    EXPECT_EQ(AimLineColor({5, 0}), Color(1, 0, 0, 1));
    EXPECT_EQ(AimLineColor({0, -9}), Color(1, 0, 0, 1));
}

TEST_F(ThrowerInputTest, PullLeftThrowsRightWithTheLineShowingThePull) {
    world.TheLevel().OnGameStarted();
    Pull({-100, 0});
    InputController& in = *InputController::instance.Get();
    EXPECT_FLOAT_EQ(in.input.x, 1);
    EXPECT_FLOAT_EQ(in.input.y, 0);
    // While held, the line reaches from the blob along the pull, coloured for its strength.
    const LineRenderer& line = *player->mLine.Get();
    ASSERT_EQ(line.PositionCount(), 2);
    EXPECT_NEAR(line.GetPosition(1).x - line.GetPosition(0).x, 1, 0.05f);
    EXPECT_EQ(line.startColor, AimLineColor({1, 0}));
    const Vec3 dv = VelocityChangeOfRelease();
    // Impulse forceDuplicator (2) on a 1 kg blob, less one step of friction.
    EXPECT_NEAR(dv.x, 2, 0.4f);
    EXPECT_NEAR(dv.z, 0, 0.2f);
    // Released: the line has no length, `input` keeps the last pull.
    world.rt->Step();
    EXPECT_EQ(line.GetPosition(0), line.GetPosition(1));
    EXPECT_FLOAT_EQ(in.input.x, 1);
}

TEST_F(ThrowerInputTest, EachAxisIsClampedOnItsOwn) {
    world.TheLevel().OnGameStarted();
    Pull({600, -150});  // input (-6, 1.5): x clamped to -3, y kept
    const Vec3 dv = VelocityChangeOfRelease();
    EXPECT_NEAR(dv.x, -6, 0.8f);
    EXPECT_NEAR(dv.z, 3, 0.5f);
}

TEST_F(ThrowerInputTest, NothingIsThrownBeforeTheStartOrForAStillPress) {
    Pull({-200, 0});
    Vec3 dv = VelocityChangeOfRelease();
    EXPECT_NEAR(dv.x, 0, 0.2f);  // move is still false
    world.TheLevel().OnGameStarted();
    Pull({0, 0});
    dv = VelocityChangeOfRelease();
    EXPECT_NEAR(glm::length(Vec2(dv.x, dv.z)), 0, 0.2f);
}

TEST_F(ThrowerInputTest, ShortPressIsATapLongerOneOnlyAReleases) {
    InputController& in = *InputController::instance.Get();
    int taps = 0, releases = 0;
    in.tap.AddListener([&] { ++taps; });
    in.realese.AddListener([&] { ++releases; });
    LogCapture cap;
    const int64_t now = world.rt->time.frameCount;
    world.script->Press(ScriptedInputSource::When::Frame(now), {300, 300})
        .Release(ScriptedInputSource::When::Frame(now + 6), {300, 300})   // 0.1 s
        .Press(ScriptedInputSource::When::Frame(now + 10), {300, 300})
        .Release(ScriptedInputSource::When::Frame(now + 40), {300, 300});  // 0.5 s
    world.rt->RunFrames(45);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(releases, 2);
    EXPECT_TRUE(cap.ContainsFragment(LogLevel::Info, "tap"));
}

TEST(AIThrow, DirectionPerAxis) {
    struct Case {
        float coordinate;
        int sign;
        float direction;
    };
    const Case cases[] = {{0, 1, 1},    {0, -1, -1},   {3, 1, -1},     {3, -1, -1}, {-2.5f, -1, 1},
                          {-2.5f, 1, 1}, {2.49f, 1, 1}, {2.49f, -1, -1}, {2.5f, 1, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(AIController::AxisDirection(c.coordinate, c.sign), c.direction) << c.coordinate << " " << c.sign;
}

TEST_F(ThrowerInputTest, ComputerThrowsDiagonallyWithStrengthsTwoToFour) {
    AIController& ai = *world.TheLevel().ai.As<AIController>().Get();
    ai.move = true;
    for (int i = 0; i < 20; ++i) {
        ai.softBody->SetPosition({0, 0.5f, 0});
        ai.softBody->SetVelocity(Vec3(0));
        ai.Throw();
        const Vec3 v = ai.softBody->Velocity();  // impulses apply at once on a built blob
        for (float axis : {v.x, v.z}) {
            const float strength = std::fabs(axis);
            EXPECT_TRUE(std::fabs(strength - 2) < 0.01f || std::fabs(strength - 3) < 0.01f ||
                        std::fabs(strength - 4) < 0.01f)
                << strength;
        }
        EXPECT_NEAR(v.y, 0, 0.01f);
    }
    // Two starts: one rhythm, two subscriptions.
    ai.OnGameStarted();
    const RoutineHandle rhythm = ai.throwRoutine;
    ai.OnGameStarted();
    EXPECT_EQ(ai.throwRoutine, rhythm);
    EXPECT_EQ(ai.throwEvent.Count(), 2u);
}

// The computer's rhythm: a beat every 2 or 3 s of game time, one rhythm however often the level
// starts it, and a thrower that may not throw (fallen) keeps its beats and its random draws.
TEST_F(ThrowerInputTest, TheComputersRhythmBeatsEveryTwoOrThreeSeconds) {
    AIController& ai = *world.TheLevel().ai.As<AIController>().Get();
    ai.forceDuplicator = 0;  // the beats without the throws' travel, so the blob stays on the floor
    std::vector<double> beats;
    ai.throwEvent.AddListener([&] { beats.push_back(world.rt->time.time); });
    auto checkBeats = [&](const char* phase) {
        ASSERT_GE(beats.size(), 5u) << phase;
        for (size_t i = 1; i < beats.size(); ++i) {
            const double gap = beats[i] - beats[i - 1];
            EXPECT_TRUE(std::fabs(gap - 2) < 0.02 || std::fabs(gap - 3) < 0.02)
                << phase << ": " << gap << " s";
        }
        beats.clear();
    };
    ai.OnGameStarted();
    world.rt->RunFrames(60 * 16);
    checkBeats("one start");
    ai.OnGameStarted();  // a second start: two throws a beat, still one rhythm
    world.rt->RunFrames(60 * 16);
    checkBeats("two starts");

    ai.move = false;  // as after a fall into a hole
    ai.softBody->SetVelocity(Vec3(0));
    world.rt->RunFrames(60 * 16);
    checkBeats("not moving");
    // A throw that applies no force draws as one that does: two signs, two strengths, the next wait.
    Random expected = world.rt->random;
    expected.Range(0, 2);
    expected.Range(0, 2);
    expected.RangeInclusive(2, 4);
    expected.RangeInclusive(2, 4);
    expected.RangeInclusive(2, 3);
    ai.softBody->SetVelocity(Vec3(0));
    ai.forceDuplicator = 1;
    ai.Throw();
    EXPECT_EQ(world.rt->random.Value(), expected.Value());
    EXPECT_NEAR(glm::length(ai.softBody->Velocity()), 0, 1e-4f) << "no impulse while not moving";
}
