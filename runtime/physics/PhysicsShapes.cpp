// Shape building: the key a collider's shape is built from, the check of its fields, and the Bullet
// shape with the dimensions the exact ray tests use.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/core/Scene.h"
#include "runtime/core/SceneObject.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsInternal.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/SoftBody.h"

namespace kest {

using detail::ColliderBullet;
using detail::ColliderOf;
using detail::FromBt;
using detail::ToBt;

namespace detail {

const char* KindName(Collider::Kind kind) {
    switch (kind) {
        case Collider::Kind::Box: return "BoxCollider";
        case Collider::Kind::Sphere: return "SphereCollider";
        case Collider::Kind::Capsule: return "CapsuleCollider";
        case Collider::Kind::Mesh: return "MeshCollider";
        case Collider::Kind::Soft: return "SoftBody";
    }
    return "Collider";
}

ShapeKey MakeKey(const Collider& c, Vec3 scale) {
    ShapeKey k{};
    k[0] = static_cast<float>(c.GetKind());
    k[1] = scale.x, k[2] = scale.y, k[3] = scale.z;
    switch (c.GetKind()) {
        case Collider::Kind::Box: {
            const auto& b = static_cast<const BoxCollider&>(c);
            k[4] = b.center.x, k[5] = b.center.y, k[6] = b.center.z, k[7] = b.size.x, k[8] = b.size.y, k[9] = b.size.z;
            break;
        }
        case Collider::Kind::Sphere: {
            const auto& s = static_cast<const SphereCollider&>(c);
            k[4] = s.center.x, k[5] = s.center.y, k[6] = s.center.z, k[7] = s.radius;
            break;
        }
        case Collider::Kind::Capsule: {
            const auto& s = static_cast<const CapsuleCollider&>(c);
            k[4] = s.center.x, k[5] = s.center.y, k[6] = s.center.z, k[7] = s.radius, k[8] = s.height;
            k[9] = static_cast<float>(s.direction);
            break;
        }
        case Collider::Kind::Mesh: {
            const auto& m = static_cast<const MeshCollider&>(c);
            k[4] = static_cast<float>(m.MeshVersion()), k[5] = static_cast<float>(m.vertices.size());
            k[6] = static_cast<float>(m.triangles.size()), k[7] = static_cast<float>(m.uvs.size());
            break;
        }
        case Collider::Kind::Soft: {
            const auto& s = static_cast<const SoftBody&>(c);
            k[4] = static_cast<float>(s.nodeCount), k[5] = s.radii.x, k[6] = s.radii.y, k[7] = s.radii.z;
            k[8] = s.totalMass;
            break;
        }
    }
    return k;
}

// What is wrong with a collider's fields, or empty.
std::string Problem(const Collider& c) {
    switch (c.GetKind()) {
        case Collider::Kind::Box: {
            const Vec3 s = static_cast<const BoxCollider&>(c).size;
            if (s.x < 0 || s.y < 0 || s.z < 0) return Str("size has a negative component (", s.x, ", ", s.y, ", ", s.z, ")");
            return {};
        }
        case Collider::Kind::Sphere: {
            const float r = static_cast<const SphereCollider&>(c).radius;
            if (r < 0) return Str("radius is negative (", r, ")");
            return {};
        }
        case Collider::Kind::Capsule: {
            const auto& s = static_cast<const CapsuleCollider&>(c);
            if (s.radius < 0) return Str("radius is negative (", s.radius, ")");
            if (s.height < 0) return Str("height is negative (", s.height, ")");
            if (s.direction < 0 || s.direction > 2) return Str("direction must be 0, 1 or 2 (got ", s.direction, ")");
            return {};
        }
        case Collider::Kind::Mesh: {
            const auto& m = static_cast<const MeshCollider&>(c);
            if (m.vertices.empty()) return "vertices is empty";
            if (m.triangles.empty() || m.triangles.size() % 3 != 0)
                return Str("triangles must hold three vertex indices per triangle (got ", m.triangles.size(), ")");
            if (m.triangles.size() / 3 > MeshCollider::MAX_TRIANGLES)
                return Str("has ", m.triangles.size() / 3, " triangles, more than ", MeshCollider::MAX_TRIANGLES);
            for (uint32_t i : m.triangles)
                if (i >= m.vertices.size()) return Str("triangles refers to vertex ", i, " of ", m.vertices.size());
            if (!m.uvs.empty() && m.uvs.size() != m.vertices.size())
                return Str("uvs has ", m.uvs.size(), " entries for ", m.vertices.size(), " vertices");
            return {};
        }
        case Collider::Kind::Soft: {
            const auto& s = static_cast<const SoftBody&>(c);
            if (s.nodeCount < 8) return Str("nodeCount must be at least 8 (got ", s.nodeCount, ")");
            if (!(s.totalMass > 0)) return Str("totalMass must be above 0 (got ", s.totalMass, ")");
            if (!(s.radii.x > 0 && s.radii.y > 0 && s.radii.z > 0))
                return Str("radii must be above 0 (got ", s.radii.x, ", ", s.radii.y, ", ", s.radii.z, ")");
            return {};
        }
    }
    return {};
}

void BuildShape(const Collider& c, Vec3 scale, ColliderBullet& b) {
    b.shape.reset();
    b.meshArray.reset();
    b.offset = Vec3(0);
    switch (c.GetKind()) {
        case Collider::Kind::Box: {
            const auto& box = static_cast<const BoxCollider&>(c);
            b.halfExtents = box.size * 0.5f * scale;
            b.offset = box.center * scale;
            b.shape = std::make_unique<btBoxShape>(ToBt(b.halfExtents));
            break;
        }
        case Collider::Kind::Sphere: {
            const auto& s = static_cast<const SphereCollider&>(c);
            b.radius = s.radius * std::max({scale.x, scale.y, scale.z});
            b.offset = s.center * scale;
            b.shape = std::make_unique<btSphereShape>(b.radius);
            break;
        }
        case Collider::Kind::Capsule: {
            const auto& s = static_cast<const CapsuleCollider&>(c);
            b.axis = s.direction;
            const int i1 = (b.axis + 1) % 3, i2 = (b.axis + 2) % 3;
            b.radius = s.radius * std::max(scale[i1], scale[i2]);
            b.halfSegment = std::max(0.0f, s.height * scale[b.axis] * 0.5f - b.radius);
            b.offset = s.center * scale;
            if (b.axis == 0) b.shape = std::make_unique<btCapsuleShapeX>(b.radius, 2 * b.halfSegment);
            else if (b.axis == 2) b.shape = std::make_unique<btCapsuleShapeZ>(b.radius, 2 * b.halfSegment);
            else b.shape = std::make_unique<btCapsuleShape>(b.radius, 2 * b.halfSegment);
            break;
        }
        case Collider::Kind::Mesh: {
            const auto& m = static_cast<const MeshCollider&>(c);
            b.meshVertices.clear();
            for (const Vec3& v : m.vertices) b.meshVertices.insert(b.meshVertices.end(), {v.x * scale.x, v.y * scale.y, v.z * scale.z});
            b.meshIndices.assign(m.triangles.begin(), m.triangles.end());
            b.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(b.meshIndices.size() / 3), b.meshIndices.data(), static_cast<int>(3 * sizeof(int)),
                static_cast<int>(m.vertices.size()), b.meshVertices.data(), static_cast<int>(3 * sizeof(btScalar)));
            b.shape = std::make_unique<btBvhTriangleMeshShape>(b.meshArray.get(), true);
            break;
        }
        case Collider::Kind::Soft: break;
    }
}


namespace {

BlobShape ReadShape(const btSoftBody& sb) {
    BlobShape shape;
    const btSoftBody::Node* first = &sb.m_nodes[0];
    for (int i = 0; i < sb.m_nodes.size(); ++i) shape.nodes.push_back(sb.m_nodes[i].m_x);
    for (int i = 0; i < sb.m_links.size(); ++i)
        shape.links.push_back({static_cast<int>(sb.m_links[i].m_n[0] - first), static_cast<int>(sb.m_links[i].m_n[1] - first)});
    for (int i = 0; i < sb.m_faces.size(); ++i) {
        const btSoftBody::Face& f = sb.m_faces[i];
        shape.faces.push_back({static_cast<int>(f.m_n[0] - first), static_cast<int>(f.m_n[1] - first), static_cast<int>(f.m_n[2] - first)});
    }
    return shape;
}

}  // namespace

btSoftBody* BuildEllipsoid(WorldBullet& world, Vec3 centre, Vec3 radii, int nodeCount) {
    btSoftBodyWorldInfo& info = world.world.getWorldInfo();
    const BlobKey key{static_cast<float>(nodeCount), radii.x, radii.y, radii.z, centre.x, centre.y, centre.z};
    // A place that is not a number is never a key (it would not compare); such a blob is built afresh.
    const bool keyable = std::all_of(key.begin(), key.end(), [](float v) { return std::isfinite(v); });
    const auto it = keyable ? world.blobShapes.find(key) : world.blobShapes.end();
    if (it == world.blobShapes.end()) {
        // The helper adds three points to the resolution it is given.
        btSoftBody* sb = btSoftBodyHelpers::CreateEllipsoid(info, ToBt(centre), ToBt(radii), nodeCount - 3);
        if (!keyable) return sb;
        if (world.blobShapes.size() >= BlobShapesKept) world.blobShapes.clear();
        world.blobShapes.emplace(key, ReadShape(*sb));
        return sb;
    }
    // The body the helper makes from its hull: the vertices as nodes (no masses yet), then the links
    // and faces, here already in their final order.
    const BlobShape& shape = it->second;
    ++world.blobsFromCache;
    auto* sb = new btSoftBody(&info, static_cast<int>(shape.nodes.size()), shape.nodes.data(), nullptr);
    for (const auto& l : shape.links) sb->appendLink(l[0], l[1]);
    for (const auto& f : shape.faces) sb->appendFace(f[0], f[1], f[2]);
    return sb;
}

}  // namespace detail
}  // namespace kest
