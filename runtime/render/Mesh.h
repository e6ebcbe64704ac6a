// Mesh: triangle geometry in an object's local space: positions, normals, texture coordinates,
// triangle indices, and optional blend shapes (per-vertex position offsets weighted by a skinned-mesh
// renderer). Meshes loaded from assets are owned by the resource store; generated or per-object
// meshes by the MeshFilter that holds them (MeshFilter::SetOwnedMesh). Others keep Ref<Mesh>.
//
// Conventions the backends and the physics layer rely on:
// - +X right, +Y up, +Z forward (the Transform's convention); a triangle's front face is the side from
//   which its corners a, b, c run clockwise, so cross(b - a, c - a) points out of the front face.
// - Texture coordinate (0, 0) is the texture's first row and column (Texture pixel (0, 0)).
// A dynamic mesh (a soft body's surface) is rewritten in place: the writer changes the arrays and then
// calls MarkChanged, which bumps Revision so a backend knows to upload it again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/assets/Asset.h"
#include "runtime/core/Object.h"

namespace kest {

struct Bounds {
    Vec3 min{0};
    Vec3 max{0};
    Vec3 Center() const { return (min + max) * 0.5f; }
    Vec3 Size() const { return max - min; }
};

struct BlendShape {
    std::string name;
    std::vector<Vec3> deltaPositions;  // one per vertex, added at weight 100
};

class Mesh : public Asset {
public:
    explicit Mesh(std::string name = {}) : name(std::move(name)) {}

    // A flat rectangle in the local XZ plane, centred on the origin, facing +Y, split into
    // xSegments x zSegments quads (at least 1 each). Texture coordinates run from (0, 0) at the
    // (-x, -z) corner to (1, 1) at the (+x, +z) corner, one per vertex.
    static std::unique_ptr<Mesh> CreatePlane(float width, float depth, int xSegments = 1, int zSegments = 1);
    // A sphere of `radius` around the origin with `segments` around the Y axis (at least 3) and
    // `rings` from pole to pole (at least 2). u runs around, v from the bottom pole (0) to the top (1).
    static std::unique_ptr<Mesh> CreateSphere(float radius, int segments = 24, int rings = 16);

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }

    std::vector<Vec3> positions;
    std::vector<Vec3> normals;      // empty or one per vertex
    std::vector<Vec2> uvs;          // empty or one per vertex
    std::vector<uint32_t> indices;  // three per triangle
    std::vector<BlendShape> blendShapes;
    // A hint for backends: rewritten often (stream the vertex data rather than keep it static).
    bool dynamic = false;

    size_t VertexCount() const { return positions.size(); }
    size_t TriangleCount() const { return indices.size() / 3; }
    // Index of the blend shape with that name, or -1.
    int BlendShapeIndex(std::string_view shapeName) const;

    // Recomputes smooth normals from the triangles (area-weighted); used after rewriting positions.
    void RecalculateNormals();
    Bounds ComputeBounds() const;
    // Answers false with a message naming the fault when arrays disagree in length or an index is out
    // of range; backends and colliders check this before using a mesh from a file.
    bool Validate(std::string* error) const;

    void MarkChanged() { ++revision; }
    uint64_t Revision() const { return revision; }

private:
    std::string name;
    uint64_t revision = 1;
};

}  // namespace kest
