// How the shipped player's fling feels in the first level: a pull of a third of the screen's height
// sends the blob across about half the floor, a short pull still moves it, and the strength stops
// growing at the longest pull (the thrower's limit), all through the real input area.
#include <gtest/gtest.h>

#include "WholeGame.h"
#include "games/paint/Level.h"
#include "games/paint/Thrower.h"
#include "root/GameManager.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/ui/UIEventSystem.h"
#include "ui/UIModule.h"

using namespace kest;

namespace {

struct Fling {
    float distance = 0;  // world units the blob moved along the floor
    float seconds = 0;   // until it came to rest
};

// One fresh level 1 without the computer's blob, and one pull straight down the screen (a throw
// up the floor) of `share` of the screen's height.
Fling PullDown(float share) {
    Engine rt;
    test::BootWholeGame(rt);
    GameManager::Instance()->levelFlow = LevelFlowMode::Plain;
    rt.Step();
    test::TapCentre(rt, KestTemplate::UI->startLevelButton->GetRectTransform(), 30);
    Level* level = Level::instance.Get();
    if (!level || !level->player || !level->ai) return {};
    // The computer's blob waits across the floor in the throw's way: out of the picture.
    level->ai->GetSceneObject().SetActive(false);
    rt.RunFrames(60);
    const Vec3 before = level->player->GetTransform().Position();
    UIEventSystem& events = *UIEventSystem::Current();
    const float h = static_cast<float>(rt.screen.height);
    const Vec2 from{rt.screen.width * 0.5f, h * 0.6f};
    events.Feed({0, from, true, true, false});
    rt.Step();
    for (int i = 1; i <= 20; ++i) {
        events.Feed({0, from - Vec2(0, share * h * static_cast<float>(i) / 20.0f), false, true, false});
        rt.Step();
    }
    rt.RunFrames(3);
    events.Feed({0, from - Vec2(0, share * h), false, false, true});
    Fling out;
    Vec3 last = before;
    for (int frame = 1; frame <= 60 * 6; ++frame) {
        rt.Step();
        const Thrower* p = level->player.Get();
        if (!p) break;
        const Vec3 now = p->GetTransform().Position();
        if (glm::length(Vec2(now.x - last.x, now.z - last.z)) > 0.002f) out.seconds = frame / 60.0f;
        last = now;
    }
    out.distance = glm::length(Vec2(last.x - before.x, last.z - before.z));
    return out;
}

// Level 1's floor is 10 cells of 0.9 units deep; the player starts in its near half.
constexpr float kFloorDepth = 9.0f;

TEST(FlingFeel, AComfortablePullCrossesHalfTheFloorAndTheLongestHasALimit) {
    const Fling shortPull = PullDown(0.1f);
    const Fling comfortable = PullDown(1.0f / 3.0f);
    const Fling atLimit = PullDown(0.5f);
    const Fling beyond = PullDown(0.6f);
    // A short pull still moves the blob more than its own width.
    EXPECT_GT(shortPull.distance, 0.8f);
    EXPECT_GT(comfortable.distance, 0.35f * kFloorDepth);
    EXPECT_LT(comfortable.distance, 0.65f * kFloorDepth);
    EXPECT_GT(atLimit.distance, comfortable.distance + 1.0f);
    // Past the thrower's limit a longer pull throws no harder.
    EXPECT_NEAR(beyond.distance, atLimit.distance, 0.05f);
    // The slide is over within a few seconds, also at the limit.
    EXPECT_LT(atLimit.seconds, 5.0f);
}

}  // namespace
