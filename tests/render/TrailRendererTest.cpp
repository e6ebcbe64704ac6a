/*
 * Moves an object between steps and counts the points its trail keeps. A point is added when the
 * object has moved far enough while emitting, and goes once it is older than the trail's time.
 */
#include <gtest/gtest.h>

#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/render/TrailRenderer.h"

using namespace kest;

TEST(TrailRendererTest, RecordsMovementAndAgesOut) {
    Runtime rt;
    RenderSystem::Install(rt);
    auto& trail = rt.CreateObject("trail").AddComponent<TrailRenderer>();
    trail.time = 0.5f;
    trail.minVertexDistance = 0.1f;
    Transform& t = trail.GetTransform();

    rt.Step();
    ASSERT_EQ(trail.PositionCount(), 1);
    t.SetPosition(Vec3(0.05f, 0, 0));
    rt.Step();
    EXPECT_EQ(trail.PositionCount(), 1) << "a move shorter than minVertexDistance adds no point";
    for (int i = 1; i <= 5; ++i) {
        t.SetPosition(Vec3(static_cast<float>(i), 0, 0));
        rt.Step();
    }
    // The starting point plus five moves of about one unit each; none is old enough to go.
    EXPECT_EQ(trail.PositionCount(), 6);
    EXPECT_EQ(trail.Points().back().position, Vec3(5, 0, 0));

    trail.emitting = false;
    t.SetPosition(Vec3(10, 0, 0));
    // 40 frames are about 0.67 s, longer than the 0.5 s a point lasts.
    rt.RunFrames(40);
    EXPECT_EQ(trail.PositionCount(), 0) << "points older than `time` go, and none were added";

    trail.emitting = true;
    rt.Step();
    EXPECT_EQ(trail.PositionCount(), 1);
    trail.Clear();
    EXPECT_EQ(trail.PositionCount(), 0);
}
