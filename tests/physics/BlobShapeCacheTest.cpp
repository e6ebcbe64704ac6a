// A blob built from the world's cache (a blob of the same shape was built at the same place before,
// as when a thrower respawns) is the blob Bullet's ellipsoid helper builds: the same nodes, links and
// faces, and the same motion step after step.
#include "PhysicsFixture.h"

#include <array>
#include <vector>

#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>

#include "runtime/physics/PhysicsInternal.h"

using namespace kest;

namespace {

// What a blob is and does: its links and faces by node index, and its node positions and velocities
// every 40 steps of a drop with a push.
struct Record {
    std::vector<std::array<long, 2>> links;
    std::vector<std::array<long, 3>> faces;
    std::vector<std::vector<btVector3>> positions, velocities;
    int64_t fromCache = 0;
};

// A world with a floor and one blob dropped at `at`; `warm` first builds, steps and destroys a blob
// of the same shape there, so that the recorded blob comes from the cache. One runtime at a time.
Record Drop(Vec3 at, bool warm) {
    Runtime rt;
    PhysicsWorld& world = rt.AddSystem(std::make_unique<PhysicsWorld>());
    rt.CreateObject("Floor").AddComponent<MeshCollider>().SetPlane(10, 10, 4, 4);
    if (warm) {
        SceneObject& first = rt.CreateObject("First");
        first.GetTransform().SetPosition(at);
        first.AddComponent<SoftBody>();
        for (int i = 0; i < 10; ++i) world.PhysicsStep(0.02f);
        rt.DestroyImmediate(first);
    }
    SceneObject& o = rt.CreateObject("Blob");
    o.GetTransform().SetPosition(at);
    SoftBody& blob = o.AddComponent<SoftBody>();
    blob.ApplyImpulse({0.8f, 0, -0.3f});
    const btSoftBody& sb = *blob.Internal().soft;
    Record r;
    r.fromCache = world.BlobsBuiltFromCache();
    const btSoftBody::Node* first = &sb.m_nodes[0];
    for (int i = 0; i < sb.m_links.size(); ++i) r.links.push_back({sb.m_links[i].m_n[0] - first, sb.m_links[i].m_n[1] - first});
    for (int i = 0; i < sb.m_faces.size(); ++i)
        r.faces.push_back({sb.m_faces[i].m_n[0] - first, sb.m_faces[i].m_n[1] - first, sb.m_faces[i].m_n[2] - first});
    for (int round = 0; round < 4; ++round) {
        r.positions.emplace_back();
        r.velocities.emplace_back();
        for (int i = 0; i < sb.m_nodes.size(); ++i) {
            r.positions.back().push_back(sb.m_nodes[i].m_x);
            r.velocities.back().push_back(sb.m_nodes[i].m_v);
        }
        for (int n = 0; n < 40; ++n) world.PhysicsStep(0.02f);
    }
    return r;
}

TEST(BlobShapeCacheTest, CachedBlobMatchesAFreshOneNodeForNodeAndStepForStep) {
    for (const Vec3 at : {Vec3(0.4f, 0.8f, -0.2f), Vec3(2.35f, 1.1f, 3.7f)}) {
        SCOPED_TRACE(testing::Message() << "at " << at.x << ", " << at.y << ", " << at.z);
        const Record fresh = Drop(at, false);
        const Record cached = Drop(at, true);
        EXPECT_EQ(fresh.fromCache, 0);
        ASSERT_EQ(cached.fromCache, 1) << "the second blob at the same place comes from the cache";
        EXPECT_EQ(fresh.links, cached.links);
        EXPECT_EQ(fresh.faces, cached.faces);
        ASSERT_EQ(fresh.positions.size(), cached.positions.size());
        for (size_t round = 0; round < fresh.positions.size(); ++round) {
            SCOPED_TRACE(testing::Message() << "after " << round * 40 << " steps");
            ASSERT_EQ(fresh.positions[round].size(), cached.positions[round].size());
            for (size_t i = 0; i < fresh.positions[round].size(); ++i) {
                ASSERT_EQ(fresh.positions[round][i], cached.positions[round][i]) << "node " << i;
                ASSERT_EQ(fresh.velocities[round][i], cached.velocities[round][i]) << "node " << i;
            }
        }
    }
}

}  // namespace

namespace {

// Two blobs thrown into each other (their faces meet, so the faces trees are walked), built fresh or,
// after a first pair was built, stepped and destroyed at the same places, from the cache with their
// collision trees copied. Answers the node positions of both every 20 steps, and the copies made.
struct PairRecord {
    std::vector<std::vector<btVector3>> positions;
    int64_t treesCopied = 0;
};

PairRecord Collide(bool warm) {
    const Vec3 at[2] = {Vec3(-0.6f, 0.6f, 0.1f), Vec3(0.6f, 0.7f, -0.1f)};
    Runtime rt;
    PhysicsWorld& world = rt.AddSystem(std::make_unique<PhysicsWorld>());
    rt.CreateObject("Floor").AddComponent<MeshCollider>().SetPlane(10, 10, 4, 4);
    if (warm) {
        SceneObject* first[2];
        for (int i = 0; i < 2; ++i) {
            first[i] = &rt.CreateObject("First");
            first[i]->GetTransform().SetPosition(at[i]);
            first[i]->AddComponent<SoftBody>();
        }
        for (int n = 0; n < 5; ++n) world.PhysicsStep(0.02f);
        for (SceneObject* o : first) rt.DestroyImmediate(*o);
    }
    SoftBody* blobs[2];
    for (int i = 0; i < 2; ++i) {
        SceneObject& o = rt.CreateObject("Blob");
        o.GetTransform().SetPosition(at[i]);
        blobs[i] = &o.AddComponent<SoftBody>();
        blobs[i]->ApplyImpulse({i == 0 ? 1.5f : -1.5f, 0, 0});
    }
    PairRecord r;
    for (int round = 0; round < 6; ++round) {
        for (int n = 0; n < 20; ++n) world.PhysicsStep(0.02f);
        r.positions.emplace_back();
        for (SoftBody* b : blobs) {
            const btSoftBody& sb = *b->Internal().soft;
            for (int i = 0; i < sb.m_nodes.size(); ++i) r.positions.back().push_back(sb.m_nodes[i].m_x);
        }
    }
    r.treesCopied = world.BlobTreesCopied();
    return r;
}

TEST(BlobShapeCacheTest, CopiedCollisionTreesCollideAsTreesBulletBuilds) {
    const PairRecord fresh = Collide(false);
    const PairRecord copied = Collide(true);
    EXPECT_EQ(fresh.treesCopied, 0);
    ASSERT_EQ(copied.treesCopied, 2) << "both blobs of the second pair get copied trees";
    ASSERT_EQ(fresh.positions.size(), copied.positions.size());
    for (size_t round = 0; round < fresh.positions.size(); ++round) {
        SCOPED_TRACE(testing::Message() << "after " << (round + 1) * 20 << " steps");
        ASSERT_EQ(fresh.positions[round].size(), copied.positions[round].size());
        for (size_t i = 0; i < fresh.positions[round].size(); ++i)
            ASSERT_EQ(fresh.positions[round][i], copied.positions[round][i]) << "node " << i;
    }
}

}  // namespace

namespace {

// A blob destroyed between frames (queued until the end of the next one) leaves the steps at once: a
// blob spawned in its place falls exactly as it would alone.
TEST(BlobShapeCacheTest, BlobQueuedForDestructionTakesNoPartInTheStep) {
    const Vec3 at(0.3f, 0.7f, 0.2f);
    auto fall = [&](bool withDoomed) {
        Runtime rt;
        PhysicsWorld& world = rt.AddSystem(std::make_unique<PhysicsWorld>());
        rt.CreateObject("Floor").AddComponent<MeshCollider>().SetPlane(10, 10, 4, 4);
        SceneObject& first = rt.CreateObject("First");
        first.GetTransform().SetPosition(at);
        first.AddComponent<SoftBody>();
        world.PhysicsStep(0.02f);
        if (withDoomed)
            rt.Destroy(first);
        else
            rt.DestroyImmediate(first);
        SceneObject& o = rt.CreateObject("Blob");
        o.GetTransform().SetPosition(at);
        const SoftBody& blob = o.AddComponent<SoftBody>();
        for (int n = 0; n < 10; ++n) world.PhysicsStep(0.02f);
        std::vector<btVector3> x;
        const btSoftBody& sb = *blob.Internal().soft;
        for (int i = 0; i < sb.m_nodes.size(); ++i) x.push_back(sb.m_nodes[i].m_x);
        return x;
    };
    const std::vector<btVector3> alone = fall(false);
    const std::vector<btVector3> besideDoomed = fall(true);
    ASSERT_EQ(alone.size(), besideDoomed.size());
    for (size_t i = 0; i < alone.size(); ++i) ASSERT_EQ(alone[i], besideDoomed[i]) << "node " << i;
}

}  // namespace
