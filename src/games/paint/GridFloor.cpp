#include "games/paint/GridFloor.h"

#include <algorithm>

#include "games/paint/LevelContent.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/physics/Collider.h"
#include "runtime/render/Material.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/Renderer.h"

int GridFloor::Columns() const {
    size_t widest = 0;
    for (const std::string& row : layout) widest = std::max(widest, row.size());
    return static_cast<int>(widest);
}

char GridFloor::CellAt(int column, int row) const {
    if (row < 0 || row >= Rows() || column < 0) return ' ';
    const std::string& line = layout[static_cast<size_t>(row)];
    return column < static_cast<int>(line.size()) ? line[static_cast<size_t>(column)] : ' ';
}

kest::Vec3 GridFloor::CellCentre(int column, int row) const {
    const float width = static_cast<float>(Columns()) * cellSize;
    const float depth = static_cast<float>(Rows()) * cellSize;
    const float x = -width / 2 + (static_cast<float>(column) + 0.5f) * cellSize;
    const float z = depth / 2 - (static_cast<float>(row) + 0.5f) * cellSize;  // first row is the farthest
    return {x, 0, z};
}

int GridFloor::HoleCount() const {
    int count = 0;
    for (const std::string& row : layout) count += static_cast<int>(std::count(row.begin(), row.end(), 'o'));
    return count;
}

std::unique_ptr<kest::Mesh> GridFloor::BuildMesh() const {
    auto mesh = std::make_unique<kest::Mesh>("GridFloor");
    const int columns = Columns(), rows = Rows();
    if (columns == 0 || rows == 0) return mesh;
    const float width = static_cast<float>(columns) * cellSize;
    const float depth = static_cast<float>(rows) * cellSize;
    // A shared corner grid; corners no floor cell uses stay in the arrays, harmless to both users.
    // Corner (i, j): i along +x, j along +z from the near edge.
    for (int j = 0; j <= rows; ++j) {
        for (int i = 0; i <= columns; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(columns);
            const float v = static_cast<float>(j) / static_cast<float>(rows);
            mesh->positions.emplace_back((u - 0.5f) * width, 0.0f, (v - 0.5f) * depth);
            mesh->normals.emplace_back(0, 1, 0);
            mesh->uvs.emplace_back(u, v);
        }
    }
    const auto stride = static_cast<uint32_t>(columns + 1);
    for (int row = 0; row < rows; ++row) {
        const auto j = static_cast<uint32_t>(rows - 1 - row);  // picture rows run from the far edge
        for (int column = 0; column < columns; ++column) {
            if (CellAt(column, row) != '#') continue;
            const uint32_t v00 = j * stride + static_cast<uint32_t>(column), v10 = v00 + 1, v01 = v00 + stride,
                           v11 = v01 + 1;
            // Clockwise seen from above (+Y), the front face.
            mesh->indices.insert(mesh->indices.end(), {v00, v01, v11, v00, v11, v10});
        }
    }
    return mesh;
}

std::unique_ptr<kest::Mesh> GridFloor::BuildPitMesh() const {
    auto mesh = std::make_unique<kest::Mesh>("HolePit");
    const float h = cellSize / 2, d = -pitDepth;
    // Each face: four corners counter-clockwise seen from inside the pit, its normal pointing inward.
    auto face = [&](kest::Vec3 a, kest::Vec3 b, kest::Vec3 c, kest::Vec3 e, kest::Vec3 normal) {
        const auto first = static_cast<uint32_t>(mesh->positions.size());
        for (const kest::Vec3& p : {a, b, c, e}) {
            mesh->positions.push_back(p);
            mesh->normals.push_back(normal);
            mesh->uvs.emplace_back(0, 0);
        }
        // Both windings, so the face shows whichever way the renderer culls.
        mesh->indices.insert(mesh->indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3,
                                                   first, first + 2, first + 1, first, first + 3, first + 2});
    };
    face({-h, d, -h}, {h, d, -h}, {h, d, h}, {-h, d, h}, {0, 1, 0});    // bottom
    face({-h, 0, h}, {h, 0, h}, {h, d, h}, {-h, d, h}, {0, 0, -1});     // far wall
    face({-h, 0, -h}, {h, 0, -h}, {h, d, -h}, {-h, d, -h}, {0, 0, 1});  // near wall
    face({-h, 0, -h}, {-h, 0, h}, {-h, d, h}, {-h, d, -h}, {1, 0, 0});  // left wall
    face({h, 0, -h}, {h, 0, h}, {h, d, h}, {h, d, -h}, {-1, 0, 0});     // right wall
    return mesh;
}

void GridFloor::Awake() {
    if (const auto problem = LevelContent::CheckGridFloor(layout, cellSize)) {
        LevelContent::Refuse(LevelContent::SourceOf(*this), *problem);
        return;
    }
    std::unique_ptr<kest::Mesh> mesh = BuildMesh();
    if (mesh->indices.empty())
        kest::Log::Warning(kest::Str("GridFloor on \"", Name(), "\" has no floor cell ('#') in its layout"));
    kest::SceneObject& object = GetSceneObject();
    auto* collider = object.GetComponent<kest::MeshCollider>();
    if (!collider) collider = &object.AddComponent<kest::MeshCollider>();
    collider->SetMesh(mesh->positions, mesh->uvs, mesh->indices);
    auto* filter = object.GetComponent<kest::MeshFilter>();
    if (!filter) filter = &object.AddComponent<kest::MeshFilter>();
    filter->SetOwnedMesh(std::move(mesh));

    const kest::Vec3 holeSize(cellSize, holeHeight, cellSize);
    for (int row = 0; row < Rows(); ++row)
        for (int column = 0; column < Columns(); ++column)
            if (CellAt(column, row) == 'o') {
                MakeTrigger("Hole", CellCentre(column, row) - kest::Vec3(0, holeDepth + holeHeight / 2, 0), holeSize);
                MakePit(CellCentre(column, row));
            }
    const float width = static_cast<float>(Columns()) * cellSize + 2 * catchMargin;
    const float depth = static_cast<float>(Rows()) * cellSize + 2 * catchMargin;
    MakeTrigger("Hole (below)", {0, -catchDepth, 0}, {width, 1, depth});
}

void GridFloor::MakePit(kest::Vec3 localCentre) {
    kest::Material* material = holeMaterial.Get();
    if (!material) return;
    kest::SceneObject& pit = kest::Runtime::Current().CreateObject("Hole (pit)", &GetTransform());
    pit.GetTransform().SetLocalPosition(localCentre);
    pit.AddComponent<kest::MeshFilter>().SetOwnedMesh(BuildPitMesh());
    pit.AddComponent<kest::MeshRenderer>().SetSharedMaterial(material);
}

void GridFloor::MakeTrigger(const std::string& name, kest::Vec3 localCentre, kest::Vec3 size) {
    kest::SceneObject& hole = kest::Runtime::Current().CreateObject(name, &GetTransform());
    hole.SetTag(HOLE_TAG);
    hole.GetTransform().SetLocalPosition(localCentre);
    auto& box = hole.AddComponent<kest::BoxCollider>();
    box.isTrigger = true;
    box.size = size;
}

void GridFloor::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<GridFloor>("GridFloor")
        .Field("layout", &GridFloor::layout)
        .Field("cellSize", &GridFloor::cellSize)
        .Field("holeMaterial", &GridFloor::holeMaterial)
        .Field("pitDepth", &GridFloor::pitDepth)
        .Field("holeDepth", &GridFloor::holeDepth)
        .Field("holeHeight", &GridFloor::holeHeight)
        .Field("catchDepth", &GridFloor::catchDepth)
        .Field("catchMargin", &GridFloor::catchMargin);
}
