// The arena around the floor: the slab's sides and pits follow the floor's picture (one lip and wall
// per outer edge, mitred at the corners; a pit for every hole, open toward neighbouring holes), the
// shadow is the slab's blurred silhouette, and in a level the look builds its pieces without a
// collider, tints the floor and draws the props as one mesh.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "GameWorld.h"
#include "games/paint/ArenaLook.h"
#include "games/paint/GridFloor.h"
#include "games/paint/PaintArea.h"
#include "runtime/physics/Collider.h"
#include "runtime/render/Material.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/Texture.h"

using namespace kest;
using namespace kest::test;

namespace {

struct SidesCase {
    const char* name;
    std::vector<std::string> layout;
    int outerEdges;  // floor or hole cells' sides facing nothing
    int pitWalls;
    int pitFloors;
};

class ArenaSides : public ::testing::TestWithParam<SidesCase> {};

// The palette column a quad's texture coordinates point at.
int ColumnOf(Vec2 uv) {
    return static_cast<int>(uv.x * static_cast<float>(ArenaLook::COLUMNS));
}

TEST_P(ArenaSides, FollowThePictureFacingOutWithMitredCorners) {
    const SidesCase& c = GetParam();
    Runtime rt;
    SceneObject& o = rt.CreateObjectUnderConstruction("Floor");
    GridFloor& grid = o.AddComponent<GridFloor>();
    grid.layout = c.layout;
    grid.cellSize = 1;
    ArenaLook& look = o.AddComponent<ArenaLook>();
    const std::unique_ptr<Mesh> mesh = look.BuildSides(grid);
    ASSERT_TRUE(mesh->Validate(nullptr));

    // Four corners and two triangles per quad, in order.
    ASSERT_EQ(mesh->positions.size() % 4, 0u);
    std::map<int, int> quads;
    std::map<std::tuple<int, int, int>, int> lipOuterCorners;
    for (size_t q = 0; q < mesh->positions.size() / 4; ++q) {
        const size_t v = q * 4;
        ++quads[ColumnOf(mesh->uvs[v])];
        for (size_t t = 0; t < 2; ++t) {
            const size_t i = q * 6 + t * 3;
            const Vec3 a = mesh->positions[mesh->indices[i]], b = mesh->positions[mesh->indices[i + 1]],
                       cc = mesh->positions[mesh->indices[i + 2]];
            EXPECT_GT(glm::dot(glm::cross(b - a, cc - a), mesh->normals[v]), 0)
                << "quad " << q << " faces inward";
        }
        for (size_t k = 0; k < 4; ++k) {
            const Vec3 p = mesh->positions[v + k];
            EXPECT_LE(p.y, 1e-6f);
            EXPECT_GE(p.y, -std::max(look.thickness, look.pitDepth) - 1e-5f);
            if (ColumnOf(mesh->uvs[v]) == ArenaLook::EDGE && std::abs(p.y + look.bevel) < 1e-5f)
                ++lipOuterCorners[{static_cast<int>(std::lround(p.x * 1000)),
                                   static_cast<int>(std::lround(p.z * 1000)), 0}];
        }
    }
    EXPECT_EQ(quads[ArenaLook::EDGE], c.outerEdges);
    EXPECT_EQ(quads[ArenaLook::WALL], c.outerEdges);
    EXPECT_EQ(quads[ArenaLook::PIT_WALL], c.pitWalls);
    EXPECT_EQ(quads[ArenaLook::PIT_FLOOR], c.pitFloors);
    // Mitred: every outer corner of a lip is shared by exactly two lips, so the rim has no gap.
    for (const auto& [at, count] : lipOuterCorners)
        EXPECT_EQ(count, 2) << "lip corner at " << std::get<0>(at) << ", " << std::get<1>(at);
}

INSTANTIATE_TEST_SUITE_P(Pictures, ArenaSides,
                         ::testing::Values(SidesCase{"OneCell", {"#"}, 4, 0, 0},
                                           SidesCase{"HoleInTheMiddle", {"###", "#o#", "###"}, 12, 4, 1},
                                           SidesCase{
                                               "TwoHolesSideBySide", {"####", "#oo#", "####"}, 14, 6, 2},
                                           SidesCase{"HoleOnTheRim", {"#o#", "###"}, 10, 4, 1},
                                           SidesCase{"ConcaveCorner", {"#.", "##"}, 8, 0, 0},
                                           SidesCase{"NoFloor", {"..."}, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ArenaShadow, IsTheSlabsSilhouetteBlurred) {
    Runtime rt;
    SceneObject& o = rt.CreateObjectUnderConstruction("Floor");
    GridFloor& grid = o.AddComponent<GridFloor>();
    grid.layout = {"####", "####", "####", "####"};
    grid.cellSize = 1;
    ArenaLook& look = o.AddComponent<ArenaLook>();
    look.shadowBlur = 0.7f;
    int margin = 0;
    const std::unique_ptr<Texture> t = look.BuildShadowTexture(grid, &margin);
    const int k = ArenaLook::SHADOW_TEXELS_PER_CELL;
    EXPECT_EQ(margin, 2);
    ASSERT_EQ(t->Width(), (4 + 2 * margin) * k);
    ASSERT_EQ(t->Height(), t->Width());
    const int mid = t->Width() / 2;
    EXPECT_GT(t->GetPixel(mid, mid).a, 0.95f);            // under the middle of the floor
    EXPECT_EQ(t->GetPixel(0, 0).a, 0.0f);                 // the margin's corner
    const float atEdge = t->GetPixel(margin * k, mid).a;  // the floor's left edge
    EXPECT_GT(atEdge, 0.3f);
    EXPECT_LT(atEdge, 0.7f);
    EXPECT_GT(t->GetPixel(margin * k - 3, mid).a, 0.0f) << "soft: it reaches past the edge";
    EXPECT_NEAR(t->GetPixel(margin * k, mid).a, t->GetPixel(t->Width() - 1 - margin * k, mid).a, 0.02f);
}

// The test level with an arena: one prop, a stage colour, a floor tint.
std::string LevelWithArena() {
    std::string level = kTestLevel;
    const std::string spawns = R"({"name": "Spawns")";
    const std::string arena = R"({"name": "Arena", "components": [{"type": "ArenaLook", "fields": {
        "floor": {"ref": "Floor"}, "floorColor": [0.9, 0.95, 1, 1], "propColors": [[1, 0.5, 0, 1]]}}],
      "children": [{"name": "Props", "children": [{"name": "Pot", "position": [3, -1.6, -6], "components": [
        {"type": "AccessoryMesh", "fields": {"profile": [[0, 0], [0.4, 0], [0.4, 0.6], [0, 0.6]]}},
        {"type": "MeshRenderer"}]}]}]}, )";
    level.insert(level.find(spawns), arena);
    return level;
}

TEST(ArenaInALevel, BuildsItsPiecesWithoutCollidersAndDrawsThePropsAsOne) {
    GameWorld world;
    world.Write("resources/level-1.json", LevelWithArena());
    const std::filesystem::path assets = std::filesystem::path(KEST_TEST_DATA_DIR) / ".." / ".." / "assets";
    for (const char* name : {"textures/blob-shadow.png", "materials/blob-shadow.json"})
        std::filesystem::copy_file(assets / name, world.dir.path / name);
    world.Boot();
    world.rt->RunFrames(2);
    SceneObject* arena = world.rt->FindObject("Arena");
    ASSERT_NE(arena, nullptr);
    for (const char* piece : {"Sides", "Shadow", "Backdrop", "Props (drawn)", "Prop shadows"}) {
        const Transform* t = arena->GetTransform().Find(piece);
        ASSERT_NE(t, nullptr) << piece;
        EXPECT_NE(t->GetSceneObject().GetComponent<MeshRenderer>(), nullptr) << piece;
    }
    EXPECT_EQ(arena->GetComponentInChildren<Collider>(true), nullptr) << "a look must not collide";
    const Transform* backdrop = arena->GetTransform().Find("Backdrop");
    EXPECT_EQ(backdrop->GetSceneObject().GetComponent<MeshRenderer>()->SharedMaterial()->ShaderName(),
              "Backdrop");
    // The authored prop is drawn only as part of the merged mesh.
    const Transform* pot = arena->GetTransform().Find("Props/Pot");
    ASSERT_NE(pot, nullptr);
    EXPECT_FALSE(pot->GetSceneObject().GetComponent<MeshRenderer>()->Enabled());
    const Mesh* drawn =
        arena->GetTransform().Find("Props (drawn)")->GetSceneObject().GetComponent<MeshRenderer>()->GetMesh();
    ASSERT_NE(drawn, nullptr);
    EXPECT_GT(drawn->VertexCount(), 0u);
    EXPECT_NEAR(drawn->ComputeBounds().Center().x, 3, 0.05f);
    // The floor keeps its paint textures and takes the tint.
    auto* floor = world.TheLevel().area->GetComponent<MeshRenderer>();
    const Material* m = floor->SharedMaterial().Get();
    EXPECT_EQ(m->color, Color(0.9f, 0.95f, 1, 1));
    EXPECT_EQ(m->GetTexture("_DrawingTexture").Get(), world.TheLevel().area->DrawingTexture());
}

}  // namespace
