// GridFloor: builds a level's floor from a small picture instead of authored vertices. `layout` is a
// list of rows, the first the farthest (+z), read left (-x) to right (+x); each character is one
// square cell of `cellSize`:
//   '#'  floor
//   'o'  a hole, with a trigger volume tagged "Hole" below it
//   ' ' or '.'  nothing (off the edge)
// At creation (it must come before PaintArea on the object, so the surface finds its mesh) it makes the
// floor mesh, centred on the object, with texture coordinates spanning the whole picture (u along +x,
// v along +z), gives it to the object's MeshFilter and MeshCollider (adding them when missing), and
// creates the hole triggers plus one wide "Hole" trigger below the whole level, which catches a blob
// thrown off the edge. A layout or cell size that LevelContent::CheckGridFloor refuses (empty, larger
// than 512 x 512 cells, ragged rows, a cell size not finite or not above 0) builds nothing: the error
// names the level template and the field.
// With `holeMaterial` set each hole also gets a pit (a look, no collider) so it reads as a hole.
// Lifetime: the generated meshes are owned by their MeshFilters; the triggers and pits are children of
// this object.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"

namespace kest {
class FieldRegistry;
class Material;
class Mesh;
}  // namespace kest

class GridFloor : public kest::Component {
public:
    static constexpr const char* HOLE_TAG = "Hole";

    std::vector<std::string> layout;
    float cellSize = 1;
    // The hole triggers: their top this far below the floor, this tall.
    float holeDepth = 0.5f;
    float holeHeight = 1.0f;
    // The catch-all trigger's centre below the floor, and how far it reaches past the picture.
    float catchDepth = 5.0f;
    float catchMargin = 20.0f;
    // Optional: the material of each hole's pit, the inside of a box below the hole (its walls and
    // bottom, lit so the walls shade apart), which makes a hole read as a hole. A look only: no
    // collider. None: no pit.
    kest::Ref<kest::Material> holeMaterial;
    float pitDepth = 0.6f;

    void Awake() override;

    int Columns() const;
    int Rows() const { return static_cast<int>(layout.size()); }
    // The cell's character, ' ' outside the picture.
    char CellAt(int column, int row) const;
    // The centre of a cell in the object's local space.
    kest::Vec3 CellCentre(int column, int row) const;
    // The floor mesh of the picture (empty when it has no floor cell).
    std::unique_ptr<kest::Mesh> BuildMesh() const;
    int HoleCount() const;
    // The inside of one hole's pit, centred below a cell at the object's origin: four walls facing in
    // and the bottom facing up.
    std::unique_ptr<kest::Mesh> BuildPitMesh() const;

    static void RegisterFields(kest::FieldRegistry& r);

private:
    void MakeTrigger(const std::string& name, kest::Vec3 localCentre, kest::Vec3 size);
    void MakePit(kest::Vec3 localCentre);
};
