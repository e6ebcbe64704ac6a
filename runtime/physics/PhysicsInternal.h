// Bullet-side state of the physics components and the world's Bullet objects, shared by the .cpp
// files of runtime/physics only (the world and its step, shapes, sync, triggers, queries).
// The components own these records; the PhysicsWorld fills them, adds their Bullet objects to its
// world and removes them again before a component is disabled or destroyed. Bullet objects carry
// their Collider in the user pointer (null for a rigid body without a collider), valid exactly while
// the object is in the world.
#pragma once

#include <btBulletDynamicsCommon.h>
#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsTypes.h"

namespace kest {

class Collider;
class Rigidbody;
class PhysicsWorld;
class SceneObject;

namespace detail {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// What a shape was built from; a change means a rebuild.
using ShapeKey = std::array<float, 12>;

struct ColliderBullet {
    // Shape, in the collider's frame (the object's world position plus the scaled centre, and its
    // world rotation); the scale is baked into the dimensions below.
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::vector<btScalar> meshVertices;  // scaled, three per vertex
    std::vector<int> meshIndices;
    ShapeKey builtKey{};
    ShapeKey invalidKey{};
    bool built = false;
    bool invalid = false;     // the fields were reported as bad; out of the world until they change
    uint64_t shapeVersion = 0;

    // Built dimensions used by the exact ray tests.
    Vec3 offset{0};           // scaled centre in the object's rotated frame
    Vec3 halfExtents{0};      // box
    float radius = 0;         // sphere, capsule
    float halfSegment = 0;    // capsule: half the distance between the cap centres
    int axis = 1;             // capsule

    std::unique_ptr<btCollisionObject> staticObject;  // when no rigid body moves this collider
    btCollisionObject* inWorld = nullptr;             // what is in the Bullet world for it, if anything
    Rigidbody* body = nullptr;                        // linked rigid body (both registered)

    // As last pushed to Bullet, to notice moves and flag changes. syncedVersion is the Transform's
    // WorldVersion when they were read: while it is unchanged the object has not moved.
    Vec3 lastPosition{0};
    Quat lastRotation{1, 0, 0, 0};
    uint64_t syncedVersion = 0;
    int layer = 0;
    bool trigger = false;

    // Soft bodies.
    std::unique_ptr<btSoftBody> soft;
    std::array<float, 8> softParams{};
    float restVolume = 0;
    // Built from a keyable shape and not stepped yet: its collision trees are made just before its
    // first step (see BlobTrees), from the kept copy when one exists.
    bool treesPending = false;
    std::array<float, 7> treesKey{};
};

struct RigidBullet {
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btEmptyShape> emptyShape;  // stands in when the object has no collider
    Collider* collider = nullptr;              // linked collider (registered), or null
    uint64_t colliderShapeVersion = 0;
    bool inWorld = false;
    bool invalid = false;
    float invalidMass = 0;
    float builtMass = 0;
    bool builtKinematic = false;
    bool builtGravity = true;
    Vec3 offset{0};
    Vec3 lastPosition{0};
    Quat lastRotation{1, 0, 0, 0};
    uint64_t syncedVersion = 0;  // as in ColliderBullet
    bool warnedMesh = false;
};

// Decides which pairs Bullet may collide (PhysicsWorld.cpp). Runs inside Bullet, so it only reads
// our records.
struct OverlapFilter : btOverlapFilterCallback {
    const std::array<uint32_t, LayerCount>* matrix = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// A blob as Bullet's ellipsoid helper built it: its node positions, and its links and faces in the
// order the helper left them (after its shuffle). Computing the convex hull of the blob's surface
// points is most of the cost of building a blob, and a thrower always respawns at the same spot, so
// the world keeps what was built for each shape and place and builds the next blob there from it.
// Keyed by the exact inputs of the helper, the copy is the blob the helper would build.
// The collision trees Bullet makes for a new soft body at the start of its first step (faces, the
// same faces with normal cones, nodes), built bottom-up by pairing neighbours: quadratic in the face
// count, about 0.7 ms for a 128-node blob, all of it inside the frame that spawns a blob. They depend
// only on the node positions and the links and faces, so the first blob of a shape at a place has
// them built (by Bullet, just before its step, as the step itself would) and kept here, flat, and
// each later blob there gets a copy node for node instead, provided its nodes are still exactly where
// the kept trees were built from; otherwise Bullet builds them in the step as usual.
struct BlobTreeNode {
    btDbvtVolume volume;
    int parent = -1;
    int child[2] = {-1, -1};  // both -1 for a leaf
    int item = -1;            // a leaf's face or node index
};
struct BlobTree {
    std::vector<BlobTreeNode> nodes;  // depth first, the root first; empty for no tree
    int lookahead = -1;
    int leaves = 0;
    unsigned path = 0;
};
struct BlobTrees {
    bool built = false;
    std::vector<btVector3> positions;  // the node positions the trees were built from
    BlobTree faces, nodes;
    // The faces tree with normal cones mirrors `faces` node for node; its own fields per node.
    std::vector<btVector3> coneNormals;
    std::vector<btScalar> coneAngles;
    std::vector<btDbvtVolume> coneVolumes;
};

struct BlobShape {
    std::vector<btVector3> nodes;
    std::vector<std::array<int, 2>> links;
    std::vector<std::array<int, 3>> faces;
    BlobTrees trees;
};
using BlobKey = std::array<float, 7>;  // node count, the radii as built (scale applied), the centre
constexpr size_t BlobShapesKept = 16;  // more shapes and places than this start the cache afresh

struct WorldBullet {
    btSoftBodyRigidBodyCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    OverlapFilter filter;
    std::map<BlobKey, BlobShape> blobShapes;
    int64_t blobsFromCache = 0;
    int64_t blobTreesCopied = 0;
    int treesPending = 0;  // soft bodies waiting for their trees before the next step
};

// ---- helpers shared by the physics .cpp files ------------------------------------------------------

using DVec3 = glm::dvec3;
inline DVec3 D(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline DVec3 D(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 F(DVec3 v) { return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}; }

// Broadphase reach of an unlimited ray or sweep; the exact tests still take no limit.
constexpr float RayReach = 1.0e6f;
constexpr float SweepReach = 1.0e4f;

inline Collider* ColliderOf(const btCollisionObject* o) {
    return o ? static_cast<Collider*>(o->getUserPointer()) : nullptr;
}

// True when one object is the other or lies below it: parts of one object tree never meet.
bool SameLine(const SceneObject& a, const SceneObject& b);

// The collider's Bullet frame: the object's pose with the scaled centre offset applied.
inline btTransform ColliderFrame(Vec3 position, Quat rotation, Vec3 offset) {
    return btTransform(ToBt(rotation), ToBt(position + rotation * offset));
}

// ---- shapes (PhysicsShapes.cpp) ---------------------------------------------------------------------

const char* KindName(Collider::Kind kind);
// What a collider's shape is built from, at the object's scale.
ShapeKey MakeKey(const Collider& c, Vec3 scale);
// What is wrong with a collider's fields, or empty.
std::string Problem(const Collider& c);
// Builds the Bullet shape and the exact-test dimensions of a box, sphere, capsule or mesh collider.
void BuildShape(const Collider& c, Vec3 scale, ColliderBullet& b);
// A new soft body: the ellipsoid of `radii` around `centre` with `nodeCount` surface nodes, node for
// node, link for link and face for face what Bullet's ellipsoid helper builds there; from the world's
// cache when a blob of that shape was built at that place before. The caller owns it.
btSoftBody* BuildEllipsoid(WorldBullet& world, Vec3 centre, Vec3 radii, int nodeCount);
// The cache key of an ellipsoid blob; false when an input is not a finite number (never cached).
bool MakeBlobKey(Vec3 centre, Vec3 radii, int nodeCount, BlobKey& key);
// Does for `sb` (new, configured, not stepped) what Bullet's first step would do first: its constants,
// then its collision trees, copied from those kept for `key` when they fit, else built and kept.
void PrepareBlobTrees(WorldBullet& world, btSoftBody& sb, const BlobKey& key);

// ---- ray tests on meshes (PhysicsQueries.cpp) -------------------------------------------------------

// Collects the triangles of a mesh's BVH that a ray meets, exactly.
struct MeshRayCallback : btTriangleCallback {
    DVec3 o, d;
    double maxT = 0;
    bool countAll = false;  // parity counting for the inside test
    int crossings = 0;
    bool found = false;
    double bestT = 0;
    int bestTriangle = -1;
    DVec3 bestBary{0};
    DVec3 bestNormal{0};

    void processTriangle(btVector3* tri, int partId, int triangleIndex) override;
};

// Hands the callback every triangle near the ray; true when it found a hit or counted a crossing.
bool MeshTriangles(btBvhTriangleMeshShape& shape, DVec3 o, DVec3 d, double reach, MeshRayCallback& cb);

}  // namespace detail
}  // namespace kest
