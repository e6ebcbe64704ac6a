/*
 * Checks how a Rigidbody turns forces, contacts and Transform changes into motion. The tests add a
 * body to a shape, advance the world in steps of 0.02 s, then read velocity and position back.
 * Data flows both ways: a step writes a dynamic body's Transform, while a Transform set by code
 * moves the body, which is how a kinematic one is driven.
 */
#include "PhysicsFixture.h"

using namespace kest;
using namespace kest::test;

namespace {
using PhysicsRigidbodyTest = PhysicsFixture;
}

TEST_F(PhysicsRigidbodyTest, ForceModesChangeVelocityAsDocumented) {
    world.SetGravity({0, 0, 0});
    struct Case {
        ForceMode mode;
        float mass;
        Vec3 expected;  // velocity after one step of 0.02 s with (10, 0, 0)
    };
    const Case cases[] = {
        {ForceMode::Force, 2, {10 / 2.0f * 0.02f, 0, 0}},
        {ForceMode::Acceleration, 2, {10 * 0.02f, 0, 0}},
        {ForceMode::Impulse, 2, {5, 0, 0}},
        {ForceMode::VelocityChange, 2, {10, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        auto& box = Shape<BoxCollider>("Box", {0, 0, 0});
        auto& rb = box.GetSceneObject().AddComponent<Rigidbody>();
        rb.mass = c.mass;
        rb.AddForce({10, 0, 0}, c.mode);
        Steps(1);
        EXPECT_NEAR(rb.Velocity().x, c.expected.x, 1e-4);
        // A continuous force lasts one step only.
        Steps(1);
        EXPECT_NEAR(rb.Velocity().x, c.expected.x, 1e-4);
        // Two steps at constant velocity cover 2 * 0.02 = 0.04 s. The first step counts in full
        // because its new velocity already moves the body; for Force that is 0.1 * 0.04 = 0.004.
        EXPECT_NEAR(box.GetTransform().Position().x, c.expected.x * 0.04f, 1e-4);
        // Removed at once so that the next case's box does not start overlapping this one at the
        // origin.
        rt.DestroyImmediate(box.GetSceneObject());
    }
}

TEST_F(PhysicsRigidbodyTest, BodyFallsOntoMeshFloorAndRests) {
    Floor();
    auto& ball = Shape<SphereCollider>("Ball", {0, 2, 0});
    ball.radius = 0.5f;
    auto& rb = ball.GetSceneObject().AddComponent<Rigidbody>();
    rb.SetAngularVelocity({0, 0, 0});
    Steps(150);
    EXPECT_NEAR(ball.GetTransform().Position().y, 0.5f, 0.05f);
    EXPECT_NEAR(rb.Velocity().y, 0.0f, 0.05f);
    // Teleport by code: the body continues from the new place.
    ball.GetTransform().SetPosition({2, 3, 0});
    Steps(1);
    EXPECT_NEAR(ball.GetTransform().Position().x, 2.0f, 1e-3);
    EXPECT_GT(ball.GetTransform().Position().y, 2.9f);
}

TEST_F(PhysicsRigidbodyTest, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
    world.SetGravity({0, 0, 0});
    auto& pusher = Shape<BoxCollider>("Pusher", {-2, 0, 0});
    auto& kin = pusher.GetSceneObject().AddComponent<Rigidbody>();
    kin.isKinematic = true;
    auto& box = Shape<BoxCollider>("Box", {0, 0, 0});
    box.GetSceneObject().AddComponent<Rigidbody>();
    for (int i = 0; i < 60; ++i) {
        // Moves 0.05 a step, or 2.5 units per second. With half-sizes of 0.5 the faces meet at i =
        // 20, x = -1, and the box is pushed from there on.
        pusher.GetTransform().SetPosition({-2 + 0.05f * static_cast<float>(i), 0, 0});
        Steps(1);
    }
    EXPECT_FLOAT_EQ(pusher.GetTransform().Position().x, -2 + 0.05f * 59);
    EXPECT_GT(box.GetTransform().Position().x, 0.5f);
    const Vec3 before = kin.Velocity();  // Bullet's estimate from the kinematic motion
    kin.AddForce({100, 0, 0}, ForceMode::VelocityChange);  // ignored while kinematic
    EXPECT_EQ(kin.Velocity(), before);
}
