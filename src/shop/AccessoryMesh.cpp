/*
 * Builds the accessory's mesh once, when the component wakes: BuildMesh only reads the fields, and
 * Awake passes the result to the object's mesh filter. Later changes to `profile` or `segments` do
 * not reach the filter by themselves.
 */
#include "shop/AccessoryMesh.h"

#include <algorithm>
#include <cmath>

#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Log.h"
#include "runtime/core/SceneObject.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/Renderer.h"

std::unique_ptr<kest::Mesh> AccessoryMesh::BuildMesh() const {
    auto mesh = std::make_unique<kest::Mesh>("AccessoryMesh");
    if (profile.size() < 2) return mesh;
    // Three is the fewest sides that enclose an area; zero would also divide by zero in u.
    const int around = std::max(segments, 3);
    const uint32_t ring = static_cast<uint32_t>(around) + 1;  // the seam vertex repeats for the uvs
    for (size_t p = 0; p < profile.size(); ++p) {
        const float v = static_cast<float>(p) / static_cast<float>(profile.size() - 1);
        for (int s = 0; s <= around; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(around);
            const float angle = u * 2.0f * 3.14159265f;
            mesh->positions.emplace_back(std::cos(angle) * profile[p].x, profile[p].y,
                                         std::sin(angle) * profile[p].x);
            mesh->uvs.emplace_back(u, v);
        }
    }
    for (uint32_t p = 0; p + 1 < profile.size(); ++p)
        for (uint32_t s = 0; s < static_cast<uint32_t>(around); ++s) {
            // Vertices lie ring after ring. With 24 segments a ring has 25, so band 1, segment 2
            // gives a = 27, b = 28, c = 52, d = 53.
            const uint32_t a = p * ring + s, b = a + 1, c = a + ring, d = c + 1;
            // Counter-clockwise seen from outside: a wall faces out, a band drawn inward faces up.
            mesh->indices.insert(mesh->indices.end(), {a, c, b, b, c, d});
        }
    mesh->RecalculateNormals();
    return mesh;
}

void AccessoryMesh::Awake() {
    std::unique_ptr<kest::Mesh> mesh = BuildMesh();
    // An empty mesh is only warned about and still handed over.
    if (mesh->indices.empty())
        kest::Log::Warning(kest::Str("AccessoryMesh on \"", Name(), "\" needs at least two profile points"));
    kest::SceneObject& object = GetSceneObject();
    auto* filter = object.GetComponent<kest::MeshFilter>();
    if (!filter) filter = &object.AddComponent<kest::MeshFilter>();
    filter->SetOwnedMesh(std::move(mesh));
}

void AccessoryMesh::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<AccessoryMesh>("AccessoryMesh")
        .Field("profile", &AccessoryMesh::profile)
        .Field("segments", &AccessoryMesh::segments);
}
