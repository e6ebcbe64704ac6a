// A blob built from the world's cache (a blob of the same shape was built at the same place before,
// as when a thrower respawns) is the blob Bullet's ellipsoid helper builds: the same nodes, links and
// faces, and the same motion step after step.
#include "PhysicsFixture.h"

#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>

#include "runtime/physics/PhysicsInternal.h"

using namespace kest;

namespace {

// A world with a floor and one blob dropped at `at`; `warm` first builds, steps and destroys a blob
// of the same shape there, so that the measured blob comes from the cache.
struct Drop {
    Runtime rt;
    PhysicsWorld& world = rt.AddSystem(std::make_unique<PhysicsWorld>());
    SoftBody* blob = nullptr;

    Drop(Vec3 at, bool warm) {
        auto& floor = rt.CreateObject("Floor").AddComponent<MeshCollider>();
        floor.SetPlane(10, 10, 4, 4);
        if (warm) {
            SceneObject& first = rt.CreateObject("First");
            first.GetTransform().SetPosition(at);
            first.AddComponent<SoftBody>();
            for (int i = 0; i < 10; ++i) world.PhysicsStep(0.02f);
            rt.DestroyImmediate(first);
        }
        SceneObject& o = rt.CreateObject("Blob");
        o.GetTransform().SetPosition(at);
        blob = &o.AddComponent<SoftBody>();
        blob->ApplyImpulse({0.8f, 0, -0.3f});
    }
    const btSoftBody& Body() const { return *blob->Internal().soft; }
};

TEST(BlobShapeCacheTest, CachedBlobMatchesAFreshOneNodeForNodeAndStepForStep) {
    for (const Vec3 at : {Vec3(0.4f, 0.8f, -0.2f), Vec3(2.35f, 1.1f, 3.7f)}) {
        SCOPED_TRACE(testing::Message() << "at " << at.x << ", " << at.y << ", " << at.z);
        Drop fresh(at, false), cached(at, true);
        fresh.world.Sync();
        cached.world.Sync();
        EXPECT_EQ(fresh.world.BlobsBuiltFromCache(), 0);
        ASSERT_EQ(cached.world.BlobsBuiltFromCache(), 1) << "the second blob at the same place comes from the cache";
        const btSoftBody& a = fresh.Body();
        const btSoftBody& b = cached.Body();
        ASSERT_EQ(a.m_nodes.size(), b.m_nodes.size());
        ASSERT_EQ(a.m_links.size(), b.m_links.size());
        ASSERT_EQ(a.m_faces.size(), b.m_faces.size());
        const auto index = [](const btSoftBody& s, const btSoftBody::Node* n) { return n - &s.m_nodes[0]; };
        for (int i = 0; i < a.m_links.size(); ++i)
            for (int k = 0; k < 2; ++k) ASSERT_EQ(index(a, a.m_links[i].m_n[k]), index(b, b.m_links[i].m_n[k])) << "link " << i;
        for (int i = 0; i < a.m_faces.size(); ++i)
            for (int k = 0; k < 3; ++k) ASSERT_EQ(index(a, a.m_faces[i].m_n[k]), index(b, b.m_faces[i].m_n[k])) << "face " << i;
        for (int step = 0; step <= 120; step += 40) {
            for (int i = 0; i < a.m_nodes.size(); ++i) {
                ASSERT_EQ(a.m_nodes[i].m_x, b.m_nodes[i].m_x) << "node " << i << " after " << step << " steps";
                ASSERT_EQ(a.m_nodes[i].m_v, b.m_nodes[i].m_v) << "node " << i << " after " << step << " steps";
            }
            for (int n = 0; n < 40; ++n) {
                fresh.world.PhysicsStep(0.02f);
                cached.world.PhysicsStep(0.02f);
            }
        }
    }
}

}  // namespace
