// AccessoryMesh: builds the mesh of a worn accessory (the hats that CustomizationSceneObject items
// place on a character) as a surface of revolution around the local Y axis, so accessory templates are plain
// authored data with no mesh files. `profile` lists (radius, height) points from the bottom up; each
// consecutive pair becomes a ring of `segments` quads, so a cone is two points, a top hat with a brim
// a handful. A band faces outward when it climbs and upward when it runs inward at one height (only
// that side is drawn), so a brim is authored from its rim inward. At creation it gives the mesh to the
// object's MeshFilter (added when missing). Lifetime: the mesh is owned by the MeshFilter. Nothing here
// collides: accessories never touch play.
#pragma once

#include <memory>
#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"

namespace kest {
class FieldRegistry;
class Mesh;
}  // namespace kest

class AccessoryMesh : public kest::Component {
public:
    std::vector<kest::Vec2> profile;  // (radius, height), bottom first
    int segments = 24;

    void Awake() override;
    // The lathe mesh of the profile (empty with fewer than two points).
    std::unique_ptr<kest::Mesh> BuildMesh() const;

    static void RegisterFields(kest::FieldRegistry& r);
};
