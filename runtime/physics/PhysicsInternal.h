// Bullet-side state of the physics components, shared by the .cpp files of runtime/physics only.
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
#include <memory>
#include <vector>

#include "runtime/core/Math.h"

namespace kest {

class Collider;
class Rigidbody;
class PhysicsWorld;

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

    // As last pushed to Bullet, to notice moves and flag changes.
    Vec3 lastPosition{0};
    Quat lastRotation{1, 0, 0, 0};
    int layer = 0;
    bool trigger = false;

    // Soft bodies.
    std::unique_ptr<btSoftBody> soft;
    std::array<float, 8> softParams{};
    float restVolume = 0;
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
    bool warnedMesh = false;
};

struct WorldBullet;

}  // namespace detail
}  // namespace kest
