/*
 * Checks ray and sphere queries against a physics world filled through the fixture: which
 * colliders come back, in what order, and with what distance, normal and texture coordinate. A
 * test places shapes, queries `world` at once or after a few steps, and compares names or hit
 * fields with values worked out from the geometry. Lists are expected nearest first, so hits[0] is
 * the first surface met. Many expected distances lean on default shapes that reach half a unit
 * from their centre.
 */
#include "PhysicsFixture.h"

using namespace kest;
using namespace kest::test;

namespace {
using PhysicsRaycastTest = PhysicsFixture;
using V = std::vector<std::string>;
}  // namespace

TEST_F(PhysicsRaycastTest, DownwardRayOnMeshFloorReportsExactTextureCoordinate) {
    // Floor spans x in [-4, 6], z in [-7, 3]: u = (x + 4) / 10, v = (z + 7) / 10.
    MeshCollider& floor = Floor(0.5f, 1, -2);
    struct Case {
        float x, z, u, v;
    };
    const Case cases[] = {
        {-4, -7, 0, 0},     {6, -7, 1, 0},     {-4, 3, 0, 1},     {6, 3, 1, 1},     // corners
        {1, -2, 0.5f, 0.5f}, {-1.5f, 0.5f, 0.25f, 0.75f},                           // shared vertices and edges
        {0.37f, -5.91f, 0.437f, 0.109f}, {5.99f, 2.2f, 0.999f, 0.92f},              // inside triangles
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " z " << c.z);
        const auto hits = world.RaycastAll({c.x, 20, c.z}, {0, -1, 0});
        // Exactly one hit even where triangles meet: at (1, -2) the ray runs into a shared vertex,
        // and the collider must still be reported once. ASSERT ends the test here because the
        // lines below index hits[0].
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].GetCollider(), &floor);
        EXPECT_NEAR(hits[0].textureCoord.x, c.u, 1e-5);
        EXPECT_NEAR(hits[0].textureCoord.y, c.v, 1e-5);
        EXPECT_NEAR(hits[0].distance, 19.5f, 1e-4);
        EXPECT_NEAR(hits[0].point.y, 0.5f, 1e-5);
        EXPECT_NEAR(hits[0].normal.y, 1.0f, 1e-5);
        // Only the sign is checked, since on a shared edge or vertex more than one triangle is a
        // right answer.
        EXPECT_GE(hits[0].triangleIndex, 0);
    }
    // Just outside the edge: no hit.
    EXPECT_TRUE(world.RaycastAll({6.01f, 20, 0}, {0, -1, 0}).empty());
}

TEST_F(PhysicsRaycastTest, TextureCoordinateIsInterpolatedFromTheTriangleVertices) {
    auto& m = Shape<MeshCollider>("Tri", {0, 0, 0});
    m.SetMesh({{0, 0, 0}, {0, 0, 4}, {4, 0, 0}}, {{0.2f, 0.1f}, {0.6f, 0.9f}, {1.0f, 0.3f}}, {0, 1, 2});
    // The scale is applied after the mesh is set, so the weights must come from the scaled
    // vertices. With the unscaled ones the same ray would weigh them 0.625, 0.25 and 0.125 and
    // give u = 0.4 instead of 0.6.
    m.GetTransform().SetLocalScale({0.5f, 1, 0.5f});  // vertices at (0,0,0), (0,0,2), (2,0,0)
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({0.5f, 3, 1.0f}, {0, -1, 0}, hit));
    // Barycentric weights: (0.25 along x, 0.5 along z) -> w1 = 0.5, w2 = 0.25, w0 = 0.25.
    EXPECT_NEAR(hit.textureCoord.x, 0.25f * 0.2f + 0.5f * 0.6f + 0.25f * 1.0f, 1e-5);
    EXPECT_NEAR(hit.textureCoord.y, 0.25f * 0.1f + 0.5f * 0.9f + 0.25f * 0.3f, 1e-5);
}

TEST_F(PhysicsRaycastTest, RayStartingInsideAConvexColliderDoesNotHitIt) {
    Floor();
    auto& ball = Shape<SphereCollider>("Ball", {0, 1, 0});
    auto& box = Shape<BoxCollider>("Box", {3, 1, 0});
    auto& capsule = Shape<CapsuleCollider>("Capsule", {-3, 1.5f, 0});
    // The start points lie within the shapes: 1.2 is between 0.5 and 1.5 for ball and box, and 1.0
    // is half a unit below the capsule's centre. The ray must leave through the far side
    // unreported and find the floor.
    EXPECT_EQ(Names(world.RaycastAll({0, 1.2f, 0}, {0, -1, 0})), V{"Floor"});
    EXPECT_EQ(Names(world.RaycastAll({3, 1.2f, 0}, {0, -1, 0})), V{"Floor"});
    EXPECT_EQ(Names(world.RaycastAll({-3, 1.0f, 0}, {0, -1, 0})), V{"Floor"});
    // From outside, each is hit first, at its surface.
    auto hits = world.RaycastAll({0, 5, 0}, {0, -1, 0});
    ASSERT_EQ(Names(hits), (V{"Ball", "Floor"}));
    EXPECT_NEAR(hits[0].distance, 3.5f, 1e-5);
    EXPECT_EQ(hits[0].GetCollider(), &ball);
    hits = world.RaycastAll({3, 5, 0}, {0, -1, 0});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].GetCollider(), &box);
    EXPECT_NEAR(hits[0].distance, 3.5f, 1e-5);
    // The reach of 3 ends the ray at x = -3, on the capsule's axis, so ball and box further along
    // are out of range. The side is met at x = -3.5, 2.5 from the start.
    hits = world.RaycastAll({-6, 1.5f, 0}, {1, 0, 0}, 3);  // side of the capsule (radius 0.5)
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].GetCollider(), &capsule);
    EXPECT_NEAR(hits[0].distance, 2.5f, 1e-5);
    EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-5);
}

TEST_F(PhysicsRaycastTest, LayerMaskAndTriggerChoice) {
    Floor(0, 0, 0, 3);
    Shape<BoxCollider>("Hole", {0, 2, 0}, 5).isTrigger = true;
    Shape<SphereCollider>("Ball", {0, 4, 0}, 1);
    struct Case {
        uint32_t mask;
        QueryTriggers triggers;
        V expected;
    };
    // From y = 10 the tops lie at distance 5.5 (Ball, layer 1), 7.5 (Hole, a trigger on layer 5)
    // and 10 (Floor, layer 3). A collider has to pass both the mask and the trigger choice: layer
    // 5 alone with Ignore leaves nothing, as does a mask of 0.
    const Case cases[] = {
        {AllLayers, QueryTriggers::Collide, {"Ball", "Hole", "Floor"}},
        {AllLayers, QueryTriggers::Ignore, {"Ball", "Floor"}},
        {LayerBit(3), QueryTriggers::Collide, {"Floor"}},
        {LayerBit(3) | LayerBit(5), QueryTriggers::Collide, {"Hole", "Floor"}},
        {LayerBit(5), QueryTriggers::Ignore, {}},
        {0, QueryTriggers::Collide, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask);
        EXPECT_EQ(Names(world.RaycastAll({0, 10, 0}, {0, -1, 0}, Unlimited, c.mask, c.triggers)), c.expected);
    }
    // Max distance cuts the list; the nearest-hit form answers the first.
    EXPECT_EQ(Names(world.RaycastAll({0, 10, 0}, {0, -1, 0}, 7.9f)), (V{"Ball", "Hole"}));
    RaycastHit hit;
    // The mask skips Ball and Hole although they are nearer, so the single-hit form answers the
    // floor behind them.
    ASSERT_TRUE(world.Raycast({0, 10, 0}, {0, -1, 0}, hit, Unlimited, LayerBit(3)));
    EXPECT_EQ(hit.layer, 3);
    EXPECT_FALSE(world.Raycast({0, 10, 0}, {0, 1, 0}, hit));
}

TEST_F(PhysicsRaycastTest, SoftBodiesDisabledAndDestroyedCollidersAreNotHit) {
    Floor();
    Blob("Blob", {0, 2, 0});
    auto& ball = Shape<SphereCollider>("Ball", {2, 1, 0});
    auto& gone = Shape<SphereCollider>("Gone", {-2, 1, 0});
    // After this step the blob is built and sits across the ray at x = 0, so a list with only the
    // floor shows that it is skipped, not absent.
    Steps(1);
    EXPECT_EQ(Names(world.RaycastAll({0, 10, 0}, {0, -1, 0})), V{"Floor"});
    ball.SetEnabled(false);
    EXPECT_EQ(Names(world.RaycastAll({2, 10, 0}, {0, -1, 0})), V{"Floor"});
    ball.SetEnabled(true);
    EXPECT_EQ(Names(world.RaycastAll({2, 10, 0}, {0, -1, 0})), (V{"Ball", "Floor"}));
    // Destruction is deferred to the end of the frame, but the collider is gone from queries at once.
    const auto kept = world.RaycastAll({-2, 10, 0}, {0, -1, 0});
    ASSERT_EQ(Names(kept), (V{"Gone", "Floor"}));
    rt.Destroy(gone.GetSceneObject());
    EXPECT_EQ(Names(world.RaycastAll({-2, 10, 0}, {0, -1, 0})), V{"Floor"});
    // Carries out the deferred destruction. The hit in `kept` was taken before it, which tests
    // that a stored hit does not dangle.
    rt.EndOfFrame();
    EXPECT_FALSE(kept[0].collider);  // a kept hit reads none once its collider is destroyed
    EXPECT_EQ(Names(world.RaycastAll({-2, 10, 0}, {0, -1, 0})), V{"Floor"});
}

TEST_F(PhysicsRaycastTest, StaticColliderMovedByCodeIsFoundAtItsNewPlace) {
    auto& ball = Shape<SphereCollider>("Ball", {0, 1, 0});
    EXPECT_EQ(world.RaycastAll({0, 10, 0}, {0, -1, 0}).size(), 1u);
    ball.GetTransform().SetPosition({5, 1, 0});
    EXPECT_TRUE(world.RaycastAll({0, 10, 0}, {0, -1, 0}).empty());
    EXPECT_EQ(world.RaycastAll({5, 10, 0}, {0, -1, 0}).size(), 1u);
    ball.GetTransform().SetLocalScale(Vec3(4));  // radius 2 now
    // At x = 6.5 the ray is 1.5 from the centre: inside the scaled radius 0.5 * 4 = 2, outside the
    // original 0.5. No step ran since the change, so the query itself has to see it.
    EXPECT_EQ(world.RaycastAll({6.5f, 10, 0}, {0, -1, 0}).size(), 1u);
}

TEST_F(PhysicsRaycastTest, SphereCastWritesNearestHitsIntoTheBuffer) {
    Floor();
    Shape<SphereCollider>("Near", {0.8f, 2, 0});  // off the axis by 0.8: only the swept sphere meets it
    Shape<BoxCollider>("Trigger", {0, 4, 0}).isTrigger = true;
    Shape<SphereCollider>("Far", {0, 6, 0}, 2);
    std::array<RaycastHit, 2> buffer;
    // Four colliders lie in the sweep but the buffer takes two, so the nearest must be kept: Far
    // at distance 3 and Trigger at 5, ahead of Near at about 7.4 and Floor at 9.5. The return
    // value counts the hits written.
    int n = world.SphereCast({0, 10, 0}, 0.5f, {0, -1, 0}, buffer);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(buffer[0].GetCollider()->GetSceneObject().Name(), "Far");
    EXPECT_EQ(buffer[1].GetCollider()->GetSceneObject().Name(), "Trigger");
    EXPECT_NEAR(buffer[0].distance, 10 - 6 - 0.5f - 0.5f, 0.02f);
    std::array<RaycastHit, 8> big;
    n = world.SphereCast({0, 10, 0}, 0.5f, {0, -1, 0}, big, Unlimited, AllLayers, QueryTriggers::Ignore);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back(big[static_cast<size_t>(i)].GetCollider()->GetSceneObject().Name());
    EXPECT_EQ(names, (V{"Far", "Near", "Floor"}));
    // Without a trigger argument triggers count, so masking out Far's layer 2 leaves Trigger, Near
    // and Floor.
    n = world.SphereCast({0, 10, 0}, 0.5f, {0, -1, 0}, big, Unlimited, ~LayerBit(2));
    EXPECT_EQ(n, 3);
    // The thin ray misses "Near" (0.8 off axis), the sweep does not.
    EXPECT_EQ(Names(world.RaycastAll({0, 10, 0}, {0, -1, 0}, Unlimited, AllLayers, QueryTriggers::Ignore)), (V{"Far", "Floor"}));
}

TEST_F(PhysicsRaycastTest, BadFieldsAreReportedWithObjectAndFieldAndLeftOut) {
    LogCapture cap;
    Shape<MeshCollider>("EmptyMesh", {0, 0, 0});
    auto& badIndex = Shape<MeshCollider>("BadIndex", {0, 0, 0});
    badIndex.SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {}, {0, 1, 7});
    Shape<SphereCollider>("NegativeBall", {0, 0, 0}).radius = -1;
    Shape<CapsuleCollider>("NegativeCapsule", {0, 0, 0}).height = -2;
    auto& heavy = Shape<BoxCollider>("NegativeMass", {0, 0, 0});
    // The box itself is valid; only its body is bad. The checks at the end expect the box to be
    // out as well, so a refused Rigidbody must not leave its collider behind as a static one.
    heavy.GetSceneObject().AddComponent<Rigidbody>().mass = -3;
    Blob("TinyBlob", {0, 0, 0}, 4);
    Steps(2);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "MeshCollider on 'EmptyMesh': vertices is empty; it is left out of the physics world"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "MeshCollider on 'BadIndex': triangles refers to vertex 7 of 3; it is left out of the physics world"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "SphereCollider on 'NegativeBall': radius is negative (-1); it is left out of the physics world"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "CapsuleCollider on 'NegativeCapsule': height is negative (-2); it is left out of the physics world"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Rigidbody on 'NegativeMass': mass must be above 0 (got -3); it is left out of the physics world"));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "SoftBody on 'TinyBlob': nodeCount must be at least 8 (got 4); it is left out of the physics world"));
    EXPECT_EQ(cap.Count(LogLevel::Error), 6u);  // once each, not once per step
    EXPECT_TRUE(world.RaycastAll({0, 10, 0}, {0, -1, 0}).empty());
    // Asks Bullet directly because rays pass soft bodies by, so TinyBlob would not show up in the
    // raycast above.
    EXPECT_EQ(world.BulletWorld().getNumCollisionObjects(), 0);
}
