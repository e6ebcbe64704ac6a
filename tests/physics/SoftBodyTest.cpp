/*
 * Checks soft bodies mostly through whole-blob quantities: centre of mass, velocity, volume and
 * surface extent. A blob is built by the first step, or earlier by ApplyImpulse, so mass and
 * damping are set before that. After a step the object's Transform follows the centre; a Transform
 * set by code moves the blob instead. The last test runs a whole scene twice and compares the
 * results bit by bit.
 */
#include <cstring>

#include "PhysicsFixture.h"

using namespace kest;
using namespace kest::test;

namespace {
using PhysicsSoftBodyTest = PhysicsFixture;
}

TEST_F(PhysicsSoftBodyTest, ImpulseChangesMomentumByItsAmount) {
    world.SetGravity({0, 0, 0});
    for (float mass : {0.5f, 2.0f}) {
        SCOPED_TRACE(mass);
        SoftBody& blob = Blob("Blob", {0, 5, 0});
        blob.totalMass = mass;
        blob.damping = 0;
        const Vec3 impulse{3, 0, -1.5f};
        blob.ApplyImpulse(impulse);  // before the first step: the blob is built at once
        ASSERT_TRUE(blob.IsBuilt());
        EXPECT_NEAR(glm::length(blob.Velocity() * mass - impulse), 0.0f, 1e-4);
        const Vec3 start = blob.CenterOfMass();
        Steps(10);
        // Internal forces do not change the momentum: the centre moves by impulse / mass per second.
        const Vec3 moved = blob.CenterOfMass() - start;
        // Ten steps last 0.2 s. For mass 0.5 the velocity is (6, 0, -3), so the centre should move
        // by (1.2, 0, -0.6); damping is 0 so that nothing slows it.
        EXPECT_NEAR(glm::length(moved - impulse / mass * 0.2f), 0.0f, 2e-3);
        // The object follows the centre each step.
        EXPECT_NEAR(glm::length(blob.GetTransform().Position() - blob.CenterOfMass()), 0.0f, 1e-5);
        rt.DestroyImmediate(blob.GetSceneObject());
    }
}

TEST_F(PhysicsSoftBodyTest, BlobDroppedOnMeshFloorRestsSquashedWithMostOfItsVolume) {
    Floor();
    SoftBody& blob = Blob("Blob", {0, 2, 0});
    Steps(1);
    const float rest = blob.RestVolume();
    ASSERT_GT(rest, 0.4f);  // a 0.5 ball is 0.52
    float lowest = 10;
    for (int i = 0; i < 250; ++i) {
        Steps(1);
        // Tracked through the fall and the impact, since a vertex that dips through the floor and
        // comes back would not show in the final shape.
        for (const Vec3& p : blob.SurfaceMesh().positions) lowest = std::min(lowest, p.y);
    }
    EXPECT_GT(lowest, -0.05f);  // never through the floor
    EXPECT_LT(glm::length(blob.Velocity()), 0.1f);
    const auto& mesh = blob.SurfaceMesh();
    float top = -10, bottom = 10;
    for (const Vec3& p : mesh.positions) top = std::max(top, p.y), bottom = std::min(bottom, p.y);
    EXPECT_LT(top - bottom, 0.98f);   // squashed
    EXPECT_GT(top - bottom, 0.5f);
    EXPECT_GT(blob.Volume(), 0.7f * rest);
    EXPECT_LT(bottom, 0.12f);  // resting on its collision margin
    EXPECT_EQ(mesh.positions.size(), 128u);
    EXPECT_EQ(mesh.triangles.size() % 3, 0u);
    EXPECT_GT(mesh.triangles.size(), 0u);
}

TEST_F(PhysicsSoftBodyTest, SetPositionTeleportsAndObjectMovesWithTheBlob) {
    Floor();
    SoftBody& blob = Blob("Blob", {0, 1, 0});
    auto& brush = rt.CreateObject("Brush", &blob.GetTransform());
    Steps(5);
    blob.SetPosition({3, 2, -1});
    EXPECT_NEAR(glm::length(blob.CenterOfMass() - Vec3(3, 2, -1)), 0.0f, 1e-4);
    blob.SetVelocity({1, 0, 0});
    Steps(1);
    EXPECT_GT(blob.CenterOfMass().x, 3.0f);
    EXPECT_EQ(brush.GetTransform().Position(), blob.GetTransform().Position());
    // Moving the object by code teleports the blob too.
    blob.GetTransform().SetPosition({-2, 2, 0});
    Steps(1);
    // The blob may already drift during the step that picks up the new place, hence one step's
    // worth of velocity is added to -2.
    EXPECT_NEAR(blob.CenterOfMass().x, -2 + 0.02f * blob.Velocity().x, 0.05f);
}

TEST_F(PhysicsSoftBodyTest, TwoBlobsCollideInsteadOfPassingThrough) {
    world.SetGravity({0, 0, 0});
    SoftBody& a = Blob("A", {-1, 0, 0});
    SoftBody& b = Blob("B", {1, 0, 0});
    a.SetVelocity({3, 0, 0});
    b.SetVelocity({-3, 0, 0});
    float closest = 10;
    for (int i = 0; i < 60; ++i) {
        Steps(1);
        // The closing speed is 6, so without contact the centres would pass each other after 2 / 6
        // s, about 17 steps, and this gap would turn negative.
        closest = std::min(closest, b.CenterOfMass().x - a.CenterOfMass().x);
    }
    EXPECT_GT(closest, 0.3f);
    EXPECT_LT(a.Velocity().x, 1.0f);  // stopped or bounced back
}

TEST(PhysicsDeterminismTest, SameInputsGiveBitIdenticalPositions) {
    const auto run = [] {
        // The Runtime is local to the lambda, so the first run's world is gone before the second
        // one starts.
        Runtime local;
        auto& w = local.AddSystem(std::make_unique<PhysicsWorld>());
        auto& floor = local.CreateObject("Floor").AddComponent<MeshCollider>();
        floor.SetPlane(10, 10, 4, 4);
        auto& blobObject = local.CreateObject("Blob");
        blobObject.GetTransform().SetPosition({0.3f, 1.5f, -0.2f});
        auto& blob = blobObject.AddComponent<SoftBody>();
        auto& ballObject = local.CreateObject("Ball");
        ballObject.GetTransform().SetPosition({1, 3, 0});
        ballObject.AddComponent<SphereCollider>();
        auto& rb = ballObject.AddComponent<Rigidbody>();
        std::vector<Vec3> trace;
        for (int i = 0; i < 120; ++i) {
            if (i == 30) blob.ApplyImpulse({1.5f, 0, 0.7f});
            if (i == 40) rb.AddForce({-2, 0, 0}, ForceMode::Impulse);
            w.PhysicsStep(0.02f);
            trace.push_back(blob.CenterOfMass());
            trace.push_back(ballObject.GetTransform().Position());
        }
        // The surface points are added because two runs could agree on the centre and still differ
        // in shape.
        for (const Vec3& p : blob.SurfaceMesh().positions) trace.push_back(p);
        return trace;
    };
    const auto first = run();
    const auto second = run();
    ASSERT_EQ(first.size(), second.size());
    // memcmp compares the raw bits, so it also tells 0 from -0, which == does not. The size check
    // above keeps it within both buffers.
    EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size() * sizeof(Vec3)));
}
