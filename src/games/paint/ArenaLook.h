// ArenaLook: what the level's floor stands in, drawn around the GridFloor without touching it. It sits
// on the level template's "Arena" object, reads the floor's picture and, before the first frame, builds
// in its own child objects:
// - "Sides": the floor slab's thickness: along every outer edge a bevelled lip (edgeColor) and a side
//   wall shading from wallColor down to wallShadeColor; inside every hole a pit whose walls darken
//   from pitColor to pitDeepColor, with a floor at pitDepth. One mesh, one draw: the colours are
//   columns of a small palette texture made here.
// - "Shadow": the slab's soft shadow on the stage below, a quad at shadowOffset from the floor with
//   the floor's silhouette blurred over shadowBlur world units (a texture made here from the picture).
// - "Backdrop": the stage behind everything, a gradient from skyBottom to skyTop with a soft skyGlow,
//   drawn only where nothing else is (the "Backdrop" shader).
// It also tints the paint floor's material with floorColor, and draws the props below its "Props"
// child (authored: lathe meshes of AccessoryMesh) as one mesh, coloured with propColors in turn, and
// their small round shadows as another (the props' own renderers are switched off).
// A look only: no collider, no body, nothing the paint or physics reads; no random draw.
// Lifetime: the meshes, textures and materials it makes are its own (or its children's) and go with
// it. Without a floor it builds only the backdrop.
#pragma once

#include <memory>
#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"

namespace kest {
class FieldRegistry;
class Material;
class Mesh;
class SceneObject;
class Texture;
}  // namespace kest

class GridFloor;

class ArenaLook : public kest::Component {
public:
    // Columns of the sides' palette texture.
    enum Column : int { EDGE = 0, WALL = 1, PIT_WALL = 2, PIT_FLOOR = 3, COLUMNS = 4 };
    static constexpr int PALETTE_ROWS = 16;
    static constexpr int SHADOW_TEXELS_PER_CELL = 8;

    kest::Ref<GridFloor> floor;
    kest::Color floorColor{0.97f, 0.97f, 0.98f, 1};
    kest::Color edgeColor{1, 1, 1, 1};
    kest::Color wallColor{0.8f, 0.82f, 0.9f, 1};
    kest::Color wallShadeColor{0.55f, 0.57f, 0.7f, 1};
    kest::Color pitColor{0.35f, 0.35f, 0.45f, 1};
    kest::Color pitDeepColor{0.08f, 0.08f, 0.14f, 1};
    float thickness = 0.5f;  // the side wall's height below the floor
    float bevel = 0.1f;      // the lip: this far out and down from the floor's edge
    float pitDepth = 1.2f;   // the holes' floor below the surface
    kest::Color shadowColor{0.1f, 0.1f, 0.25f, 0.35f};
    kest::Vec3 shadowOffset{0.5f, -1.6f, 0.6f};  // from the floor's centre
    float shadowBlur = 0.7f;
    kest::Color skyTop{0.55f, 0.7f, 0.95f, 1};
    kest::Color skyBottom{0.85f, 0.9f, 1.0f, 1};
    kest::Color skyGlow{1, 1, 1, 0.35f};
    std::vector<kest::Color> propColors;
    float propShadowSize = 1.6f;  // a prop's shadow across, per unit of its scale

    ArenaLook();
    ~ArenaLook() override;

    void Start() override;

    // The slab's sides and pits for the floor's picture, in the floor's local space (empty without
    // floor cells). Texture coordinates point into the palette: u at a column's centre, v from 0 at
    // the top of a wall to 1 at its foot.
    std::unique_ptr<kest::Mesh> BuildSides(const GridFloor& grid) const;
    // The palette the sides are drawn with: COLUMNS x PALETTE_ROWS.
    std::unique_ptr<kest::Texture> BuildPalette() const;
    // The blurred silhouette of the slab (floor and hole cells): white, the alpha its shadow's
    // density; `margin` is set to the cells of border around the picture.
    std::unique_ptr<kest::Texture> BuildShadowTexture(const GridFloor& grid, int* margin) const;

    static void RegisterFields(kest::FieldRegistry& r);

private:
    kest::SceneObject& Child(const char* name, kest::Vec3 position);
    void MakeSides(const GridFloor& grid, kest::Vec3 at);
    void MakeShadow(const GridFloor& grid, kest::Vec3 at);
    void MakeBackdrop();
    void TintFloor(const GridFloor& grid) const;
    void MergeProps();

    std::vector<std::unique_ptr<kest::Texture>> textures;
    std::vector<std::unique_ptr<kest::Material>> materials;
};
