// The camera rig: the turned distance, the update-mode numbering, targets, following without overshoot
// and the shake.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "games/paint/CameraController.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/engine/Engine.h"
#include "runtime/render/Camera.h"

using namespace kest;

namespace {
// Member order matters: the engine must exist before the objects created from it, and
// `cameraObject` must be bound before the lambda uses it. The Camera is added ahead of the
// controller.
struct Rig {
    Engine rt;
    SceneObject& cameraObject = rt.CreateObject("Camera");
    CameraController& rig = [this]() -> CameraController& {
        cameraObject.AddComponent<Camera>();
        return cameraObject.AddComponent<CameraController>();
    }();
    Transform& target = rt.CreateObject("Target").GetTransform();
};
}  // namespace

TEST(CameraController, DistanceTurnedNinetyDegreesLiesOnPlusX) {
    Rig r;
    r.rig.SetValues(10, 5, 0, 90);
    const Vec3 offset = r.rig.TurnedDistance(r.rig.lookAngle);
    // Compared with a tolerance because the sine and cosine of 90 degrees are not exact in float.
    EXPECT_NEAR(offset.x, 10, 1e-4f);
    EXPECT_NEAR(offset.y, 5, 1e-4f);
    EXPECT_NEAR(offset.z, 0, 1e-4f);
    // Following lands there plus the world offset, and never passes it on the way.
    r.rig.SetTarget(&r.target);
    r.rig.SetSpecs(true, false);
    r.rig.SetOffset(-0.15f, 0, -1);
    r.rig.SetSmooth(0.3f, 5);
    // The target stands at the origin, so the goal is the turned distance (10, 5, 0) plus the
    // offset (-0.15, 0, -1), which is (9.85, 5, -1).
    const Vec3 desired(10 - 0.15f, 5, -1);
    float lastDistance = glm::length(desired - r.cameraObject.GetTransform().Position());
    for (int i = 0; i < 120; ++i) {
        r.rt.Step();
        const float d = glm::length(desired - r.cameraObject.GetTransform().Position());
        // The remaining distance may never grow from one frame to the next, which rules out
        // overshoot; the margin only absorbs rounding.
        EXPECT_LE(d, lastDistance + 1e-5f);
        lastDistance = d;
    }
    EXPECT_LT(lastDistance, 0.01f);
}

TEST(CameraController, UpdateTypeNumberingAndTargets) {
    Rig r;
    using T = CameraController::CameraUpdateType;
    // Only 0 and 1 have a mode of their own; any other number tried, negative ones included, gives
    // Fixed.
    const std::pair<int, T> cases[] = {{0, T::Late}, {1, T::Normal}, {2, T::Fixed}, {3, T::Fixed}, {-1, T::Fixed}};
    for (const auto& [x, expected] : cases) {
        r.rig.SetUpdateType(x);
        EXPECT_EQ(r.rig.updateType, expected) << x;
    }
    Transform& other = r.rt.CreateObject("Other").GetTransform();
    r.rig.SetTarget(&r.target);
    // A null position target leaves the earlier one in place, so the rotation target can be
    // changed alone.
    r.rig.SetTarget(nullptr, &other);
    EXPECT_EQ(r.rig.positionTarget.Get(), &r.target);
    EXPECT_EQ(r.rig.rotationTarget.Get(), &other);
}

TEST(CameraController, WithoutPositionTargetNeitherMovesNorTurns) {
    Rig r;
    Transform& looked = r.rt.CreateObject("Looked").GetTransform();
    looked.SetPosition({5, 0, 5});
    r.rig.SetTarget(nullptr, &looked);
    r.rig.SetSpecs(true, true);
    r.rig.SetValues(3, 3, 3);
    r.rt.RunFrames(10);
    // Compared exactly, since a camera that was never touched keeps its starting values bit for
    // bit.
    EXPECT_EQ(r.cameraObject.GetTransform().Position(), Vec3(0));
    EXPECT_EQ(r.cameraObject.GetTransform().Rotation(), Quat(1, 0, 0, 0));
}

TEST(CameraController, ShakeJittersForItsDurationAndWaitsOutAPause) {
    Rig r;
    r.rig.CameraShake();
    Vec3 last = r.cameraObject.GetTransform().Position();
    int moved = 0;
    for (int i = 0; i < 30; ++i) {
        r.rt.Step();
        const Vec3 now = r.cameraObject.GetTransform().Position();
        // Two points within 0.05 either side of the same centre are at most 0.1 apart on each
        // axis.
        EXPECT_LE(std::fabs(now.x - last.x), 0.1f + 1e-6f);
        EXPECT_LE(std::fabs(now.y - last.y), 0.1f + 1e-6f);
        EXPECT_EQ(now.z, 0);
        moved += now != last;
        last = now;
    }
    // At 60 frames per second 0.25 s is 15 frames; the range allows for the first and last one.
    EXPECT_GE(moved, 13);  // about 0.25 s of frames, then still
    EXPECT_LE(moved, 16);
    r.rt.time.timeScale = 0;
    r.rig.CameraShake(0.25f, 0.05f);
    // Sixty frames would outlast the shake four times over if its duration ran on while time
    // stands still.
    r.rt.RunFrames(60);
    EXPECT_NE(r.cameraObject.GetTransform().Position(), last);
    last = r.cameraObject.GetTransform().Position();
    r.rt.Step();
    EXPECT_NE(r.cameraObject.GetTransform().Position(), last);  // still jittering while paused
}

// Turning toward the rotation target: around the vertical axis only unless rotateAllAxis, each frame
// by the factor frame time x rotationSmooth of what is left, until it looks at the target.
TEST(CameraController, TurnsTowardTheRotationTargetLevelUnlessOnAllAxes) {
    for (const bool allAxes : {false, true}) {
        SCOPED_TRACE(allAxes ? "all axes" : "yaw only");
        Rig r;
        Transform& looked = r.rt.CreateObject("Looked").GetTransform();
        looked.SetPosition({10, 4, 0});
        r.rig.SetTarget(&r.target, &looked);
        r.rig.SetSpecs(false, true);
        r.rig.rotateAllAxis = allAxes;
        r.rig.SetSmooth(0.3f, 5);
        const Vec3 wanted = allAxes ? glm::normalize(Vec3(10, 4, 0)) : Vec3(1, 0, 0);
        auto forward = [&] { return r.cameraObject.GetTransform().Rotation() * Vec3(0, 0, 1); };
        const float start = std::acos(std::clamp(glm::dot(forward(), wanted), -1.0f, 1.0f));
        r.rt.Step();
        const float left = std::acos(std::clamp(glm::dot(forward(), wanted), -1.0f, 1.0f));
        EXPECT_NEAR(left / start, 1 - 5.0f / 60, 0.01f) << "one frame turns 5/60 of the way";
        r.rt.RunFrames(240);
        EXPECT_NEAR(glm::dot(forward(), wanted), 1, 1e-4f);
        if (!allAxes) {
            EXPECT_NEAR(forward().y, 0, 1e-4f);
        }
        EXPECT_EQ(r.cameraObject.GetTransform().Position(), Vec3(0)) << "turning only, no following";
    }
}

// In the Fixed mode the rig moves in the physics steps (every 0.02 s of game time), so at 60 frames a
// second about one frame in six passes without a move; in the per-frame modes every frame moves.
TEST(CameraController, TheFixedModeFollowsInThePhysicsSteps) {
    using T = CameraController::CameraUpdateType;
    for (const T mode : {T::Fixed, T::Normal, T::Late}) {
        SCOPED_TRACE(static_cast<int>(mode));
        Rig r;
        r.rig.updateType = mode;
        r.target.SetPosition({0, 0, 50});
        r.rig.SetTarget(&r.target);
        r.rig.SetSpecs(true, false);
        r.rig.SetSmooth(2, 5);
        int still = 0;
        for (int i = 0; i < 60; ++i) {
            const Vec3 before = r.cameraObject.GetTransform().Position();
            r.rt.Step();
            still += r.cameraObject.GetTransform().Position() == before;
        }
        if (mode == T::Fixed) {
            EXPECT_GE(still, 8);
            EXPECT_LE(still, 12);
        } else {
            EXPECT_EQ(still, 0);
        }
    }
}
