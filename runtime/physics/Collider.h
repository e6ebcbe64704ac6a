// Colliders: the collision shapes of scene objects (box, sphere, capsule, triangle mesh) and their
// common base. A collider belongs to its object's layer and carries its object's tag; it can be a
// trigger (it reports overlaps and pushes nothing). A collider takes part in the physics world while
// it is enabled on an active object; it registers itself with the runtime's PhysicsWorld on enable
// and leaves it on disable (which also runs before destruction), so a destroyed collider is never
// reported. The Bullet objects are built lazily by the world on its next step or query, from the
// public fields, the object's lossy scale and its Rigidbody if it has one; changing a field is picked
// up then. Shapes sit at the object's world position and rotation; scale is baked into their size.
// Fields are plain public members so that the field registry can read them from files.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"

namespace kest {

class PhysicsWorld;
class Rigidbody;
namespace detail {
struct ColliderBullet;
}

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool isTrigger = false;

    enum class Kind { Box, Sphere, Capsule, Mesh, Soft };
    virtual Kind GetKind() const = 0;
    int Layer() const;
    const std::string& Tag() const;
    bool CompareTag(std::string_view tag) const;

    void OnEnable() final;
    void OnDisable() final;

    // The Bullet-side record, for the physics layer's own files only.
    detail::ColliderBullet& Internal() const { return *bullet; }

protected:
    friend class PhysicsWorld;
    PhysicsWorld* world = nullptr;  // set while registered
    std::unique_ptr<detail::ColliderBullet> bullet;
};

class BoxCollider final : public Collider {
public:
    Vec3 center{0};
    Vec3 size{1};
    Kind GetKind() const override { return Kind::Box; }
};

class SphereCollider final : public Collider {
public:
    Vec3 center{0};
    float radius = 0.5f;
    Kind GetKind() const override { return Kind::Sphere; }
};

// A capsule along one local axis (0 = x, 1 = y, 2 = z); height includes both caps.
class CapsuleCollider final : public Collider {
public:
    Vec3 center{0};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    Kind GetKind() const override { return Kind::Capsule; }
};

// A triangle mesh in the object's local space, with one texture coordinate per vertex so that a ray
// hit answers the texture coordinate of the hit point (the paint surface relies on it). A mesh
// collider does not move with a dynamic rigid body (Bullet has no dynamic concave meshes); on a
// rigid body it is treated as kinematic.
class MeshCollider final : public Collider {
public:
    // Bullet's quantized triangle tree keeps a triangle's index in 21 bits: a mesh of more
    // triangles is refused (logged, left out of the world) instead of corrupting the tree.
    static constexpr size_t MAX_TRIANGLES = size_t{1} << 21;

    std::vector<Vec3> vertices;
    std::vector<Vec2> uvs;              // empty, or one per vertex
    std::vector<uint32_t> triangles;    // three vertex indices per triangle
    Kind GetKind() const override { return Kind::Mesh; }

    // Replaces the mesh; the shape is rebuilt on the next step or query.
    void SetMesh(std::vector<Vec3> vertices, std::vector<Vec2> uvs, std::vector<uint32_t> triangles);
    // Counts replacements made through SetMesh, so the world knows when to rebuild.
    uint64_t MeshVersion() const { return meshVersion; }

    // A flat rectangle in the local XZ plane centred on the origin, facing +Y, split into
    // `cellsX` x `cellsZ` quads, with u running along +X and v along +Z from 0 to 1.
    void SetPlane(float width, float depth, int cellsX = 1, int cellsZ = 1);

private:
    uint64_t meshVersion = 0;
};

}  // namespace kest
