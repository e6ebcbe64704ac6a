// A mesh collider with more triangles than Bullet's quantized triangle tree can index is refused with
// its object named, instead of corrupting the tree (a 1500 x 1500 cell floor crashed inside Bullet).
#include <gtest/gtest.h>

#include <vector>

#include "PhysicsFixture.h"

using namespace kest;
using namespace kest::test;

TEST_F(PhysicsFixture, MeshPastTheTriangleIndexIsRefusedAndLeftOut) {
    LogCapture cap;
    auto& mesh = Shape<MeshCollider>("HugeFloor", {0, 0, 0});
    // One real triangle repeated: the count, not the area, is what the tree cannot index.
    std::vector<uint32_t> triangles;
    triangles.reserve(3 * (MeshCollider::MAX_TRIANGLES + 1));
    for (size_t i = 0; i <= MeshCollider::MAX_TRIANGLES; ++i) triangles.insert(triangles.end(), {0, 1, 2});
    mesh.SetMesh({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}}, {}, std::move(triangles));
    Steps(2);
    EXPECT_TRUE(cap.Contains(LogLevel::Error,
                             "MeshCollider on 'HugeFloor': has 2097153 triangles, more than 2097152; "
                             "it is left out of the physics world"));
    EXPECT_EQ(cap.Count(LogLevel::Error), 1u);
    EXPECT_EQ(world.BulletWorld().getNumCollisionObjects(), 0);
    EXPECT_TRUE(world.RaycastAll({0, 10, 0}, {0, -1, 0}).empty());
}
