/*
 * Generates plane and sphere meshes, and derives normals, bounds and a consistency check from a
 * mesh's arrays. The generators push position, normal and texture coordinate together for each
 * vertex, row by row, then index the grid, which keeps the arrays equal in length.
 * RecalculateNormals takes its direction from the triangles' winding, so indices must follow the
 * clockwise rule. It does not call MarkChanged; that stays with whoever rewrites the mesh.
 */
#include "runtime/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "runtime/core/Log.h"

namespace kest {

std::unique_ptr<Mesh> Mesh::CreatePlane(float width, float depth, int xSegments, int zSegments) {
    xSegments = std::max(xSegments, 1);
    zSegments = std::max(zSegments, 1);
    auto mesh = std::make_unique<Mesh>("Plane");
    for (int j = 0; j <= zSegments; ++j) {
        const float v = static_cast<float>(j) / static_cast<float>(zSegments);
        for (int i = 0; i <= xSegments; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(xSegments);
            mesh->positions.emplace_back((u - 0.5f) * width, 0.0f, (v - 0.5f) * depth);
            mesh->normals.emplace_back(0, 1, 0);
            mesh->uvs.emplace_back(u, v);
        }
    }
    // A row has one more vertex than it has quads; this is the index step to the next row.
    const auto row = static_cast<uint32_t>(xSegments + 1);
    for (uint32_t j = 0; j < static_cast<uint32_t>(zSegments); ++j) {
        for (uint32_t i = 0; i < static_cast<uint32_t>(xSegments); ++i) {
            // For a single quad, row is 2 and the corners are 0, 1, 2, 3, giving triangles 0, 2, 3
            // and 0, 3, 1.
            const uint32_t v00 = j * row + i, v10 = v00 + 1, v01 = v00 + row, v11 = v01 + 1;
            // Clockwise seen from above (+Y).
            mesh->indices.insert(mesh->indices.end(), {v00, v01, v11, v00, v11, v10});
        }
    }
    return mesh;
}

std::unique_ptr<Mesh> Mesh::CreateSphere(float radius, int segments, int rings) {
    // Fewer segments or rings would enclose no volume.
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    auto mesh = std::make_unique<Mesh>("Sphere");
    const float pi = std::numbers::pi_v<float>;
    // A seam column is duplicated (i == segments) so u can run to 1 without wrapping.
    for (int j = 0; j <= rings; ++j) {
        const float v = static_cast<float>(j) / static_cast<float>(rings);
        const float polar = pi * (1.0f - v);  // pi at the bottom pole, 0 at the top
        for (int i = 0; i <= segments; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(segments);
            const float azimuth = 2.0f * pi * u;
            // Azimuth 0 faces +Z and a quarter turn faces +X. The vector has unit length, so it
            // serves as the normal and, scaled, as the position.
            const Vec3 n(std::sin(polar) * std::sin(azimuth), std::cos(polar),
                         std::sin(polar) * std::cos(azimuth));
            mesh->positions.push_back(n * radius);
            mesh->normals.push_back(n);
            mesh->uvs.emplace_back(u, v);
        }
    }
    const auto row = static_cast<uint32_t>(segments + 1);
    for (uint32_t j = 0; j < static_cast<uint32_t>(rings); ++j) {
        for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
            // Edge a-b is the lower one and c-d the upper. At the bottom pole a and b meet, so a,
            // b, d is dropped; at the top c and d meet, so a, d, c is. The default 24 x 16 sphere
            // thus has 768 - 48 = 720 triangles.
            const uint32_t a = j * row + i, b = a + 1, c = a + row, d = c + 1;
            // Clockwise seen from outside. The triangles touching a pole are degenerate on one
            // side; they are dropped so colliders and normals see no zero-area faces.
            if (j != 0) mesh->indices.insert(mesh->indices.end(), {a, b, d});
            if (j != static_cast<uint32_t>(rings) - 1) mesh->indices.insert(mesh->indices.end(), {a, d, c});
        }
    }
    return mesh;
}

// A linear search; with duplicate names the first one wins.
int Mesh::BlendShapeIndex(std::string_view shapeName) const {
    for (size_t i = 0; i < blendShapes.size(); ++i)
        if (blendShapes[i].name == shapeName) return static_cast<int>(i);
    return -1;
}

void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), Vec3(0));
    // The bound skips an incomplete triple at the end, and the check below skips bad indices, so
    // this can run on a mesh that Validate would refuse.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // The cross product's length is twice the triangle's area, and adding it unnormalized
        // gives the area weighting: areas 2 and 0.5 weigh 4 and 1. Sums are kept per index, so
        // vertices that share a position, like the sphere's seam, are not smoothed together.
        const Vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) {
        const float len = glm::length(n);
        // A vertex with no triangles, or whose faces cancel out, gets +Y instead of a division by
        // zero.
        n = len > 1e-12f ? n / len : Vec3(0, 1, 0);
    }
}

Bounds Mesh::ComputeBounds() const {
    if (positions.empty()) return {};
    // Starts from a real point; starting from a zero box would pull the origin into the bounds.
    Bounds b{positions[0], positions[0]};
    for (const auto& p : positions) {
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

// Stops at the first fault. `error` may be null and is left untouched on success; a mesh with no
// data passes.
bool Mesh::Validate(std::string* error) const {
    auto fail = [&](std::string message) {
        if (error) *error = Str("mesh '", name, "': ", message);
        return false;
    };
    const size_t n = positions.size();
    if (!normals.empty() && normals.size() != n)
        return fail(Str(normals.size(), " normals for ", n, " vertices"));
    if (!uvs.empty() && uvs.size() != n)
        return fail(Str(uvs.size(), " texture coordinates for ", n, " vertices"));
    if (indices.size() % 3 != 0)
        return fail(Str(indices.size(), " indices is not a whole number of triangles"));
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] >= n)
            return fail(Str("index ", i, " is ", indices[i], " but there are ", n, " vertices"));
    for (const auto& shape : blendShapes)
        if (shape.deltaPositions.size() != n)
            return fail(Str("blend shape '", shape.name, "' has ", shape.deltaPositions.size(),
                            " offsets for ", n, " vertices"));
    return true;
}

}  // namespace kest
