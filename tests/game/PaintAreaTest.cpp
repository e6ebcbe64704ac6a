// The paint surface and its brush in a scene: textures bound to the material, the collider, and the
// brush's downward ray.
#include <gtest/gtest.h>

#include <memory>

#include "game/PaintTestSupport.h"
#include "games/paint/PaintArea.h"
#include "games/paint/Painter.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/engine/Engine.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/render/Renderer.h"

using namespace kest;

namespace {

constexpr Color RED{1, 0, 0, 1};

// A 2 x 2 surface plane at the origin on layer 3 (u = (x + 1) / 2, v = (z + 1) / 2), and brushes.
class PaintSceneTest : public ::testing::Test {
protected:
    // Declared first: members are initialised in declaration order, and the initialiser of world
    // below already calls AddSystem on it.
    Engine rt;
    PhysicsWorld& world = rt.AddSystem(std::make_unique<PhysicsWorld>());
    std::unique_ptr<Material> sharedMaterial = std::make_unique<Material>("PaintSurface");
    // Opaque and 8 x 8, so one stamp that lies wholly on the surface counts 64 pixels.
    std::unique_ptr<Texture> brush = SolidBrush(8, 8, 255);

    PaintArea& Surface(bool withCollider = false) {
        SceneObject& o = rt.CreateObject("Surface");
        o.SetLayer(PaintArea::PAINT_LAYER);
        o.AddComponent<MeshFilter>().SetOwnedMesh(Mesh::CreatePlane(2, 2));
        o.AddComponent<MeshRenderer>().SetSharedMaterial(sharedMaterial.get());
        if (withCollider) {
            auto& c = o.AddComponent<MeshCollider>();
            c.SetPlane(2, 2);
            // Starts disabled so that a test can tell whether PaintArea switched it on.
            c.SetEnabled(false);
        }
        // Added last because PaintArea sets itself up inside AddComponent: the tests read its
        // textures and collider without a Step. Layer, mesh, material and any collider must be on
        // the object by then.
        return o.AddComponent<PaintArea>();
    }
    Painter& Brush(Vec3 at, Painter::Type type = Painter::Type::painter) {
        SceneObject& o = rt.CreateObject("Blob");
        o.GetTransform().SetPosition(at);
        auto& p = o.AddComponent<Painter>();
        p.type = type;
        p.brushTexture = brush.get();
        p.brushColor = RED;
        return p;
    }
};

TEST_F(PaintSceneTest, CreationBindsBothTexturesToTheRenderersOwnMaterialAndAddsACollider) {
    PaintArea& area = Surface();
    EXPECT_TRUE(area.isEnabled);
    EXPECT_EQ(area.textureWidth(), 256);
    EXPECT_EQ(area.textureHeight(), 256);

    auto* renderer = area.GetComponent<MeshRenderer>();
    Material* instance = renderer->GetMaterial();
    // GetMaterial gives the renderer a material of its own. If it were the shared one, the
    // textures bound below would show on every renderer using that asset.
    ASSERT_NE(instance, sharedMaterial.get());
    EXPECT_EQ(instance->GetTexture("_DrawingTexture").Get(), area.DrawingTexture());
    EXPECT_EQ(instance->GetTexture("_MainTexture").Get(), area.MainTexture());
    EXPECT_TRUE(sharedMaterial->GetTexture("_DrawingTexture").IsNone());  // the shared asset is untouched
    EXPECT_EQ(area.MainTexture()->GetPixel(255, 255), Color::White());
    EXPECT_EQ(area.DrawingTexture()->GetPixel(0, 0), Color::Clear());

    auto* collider = area.GetComponent<MeshCollider>();
    ASSERT_NE(collider, nullptr);
    // Surface() gave it no collider, so this one came from PaintArea. Matching vertex counts tie
    // it to the rendered mesh, whose texture coordinates turn a ray hit into a pixel.
    EXPECT_EQ(collider->vertices.size(), area.GetComponent<MeshFilter>()->GetMesh()->positions.size());
}

TEST_F(PaintSceneTest, CreationEnablesTheColliderTheSurfaceHas) {
    PaintArea& area = Surface(/*withCollider=*/true);
    std::vector<MeshCollider*> colliders = area.GetSceneObject().GetComponents<MeshCollider>();
    // A count of one shows that PaintArea reuses a collider already on the object instead of
    // adding a second.
    ASSERT_EQ(colliders.size(), 1u);
    EXPECT_TRUE(colliders[0]->Enabled());
}

TEST_F(PaintSceneTest, BrushStampsAtTheHitTextureCoordinateAndEraserClears) {
    PaintArea& area = Surface();
    Painter& painter = Brush({0.5f, 3, -0.5f});  // above u = 0.75, v = 0.25: pixel (192, 64)
    // The argument picks the side that gets the pixels, true for the player, so the 64 shows up in
    // that side's count.
    EXPECT_TRUE(painter.RaycastDown(true));
    ASSERT_EQ(painter.hits.size(), 1u);
    EXPECT_EQ(area.playerPixelCount(), 64);
    kest::Texture& t = *area.DrawingTexture();
    EXPECT_EQ(t.Row(64)[192 * 4 + 3], 255);  // the 8 x 8 stamp covers 188..195 x 60..67
    EXPECT_EQ(t.Row(60)[188 * 4 + 3], 255);
    EXPECT_EQ(t.Row(64)[196 * 4 + 3], 0);

    // Erasing clears the pixels and leaves the counters as they are.
    Painter& eraser = Brush({0.5f, 2, -0.5f}, Painter::Type::easer);
    EXPECT_TRUE(eraser.RaycastDown(false));
    EXPECT_EQ(t.Row(64)[192 * 4 + 3], 0);
    EXPECT_EQ(area.paintedPixelCount(), 64);
    EXPECT_EQ(area.playerPixelCount(), 64);
}

// Only the first hit is examined: something else in between, the surface on another layer, or
// nothing below at all means no paint.
TEST_F(PaintSceneTest, NoPaintUnlessTheFirstHitIsTheSurfaceOnLayerThree) {
    PaintArea& area = Surface();
    // The plane spans -1 to 1 on x and z, so a ray down from x = 5, z = 5 meets nothing and hits
    // stays empty.
    Painter& offSurface = Brush({5, 3, 5});
    EXPECT_FALSE(offSurface.RaycastDown(true));
    EXPECT_TRUE(offSurface.hits.empty());

    SceneObject& shelf = rt.CreateObject("Shelf");
    shelf.GetTransform().SetPosition({0, 1, 0});
    shelf.AddComponent<BoxCollider>().size = {0.5f, 0.1f, 0.5f};
    Painter& blocked = Brush({0, 3, 0});
    EXPECT_FALSE(blocked.RaycastDown(true));
    EXPECT_EQ(blocked.hits.size(), 2u);  // the surface is still reported, further down

    area.GetSceneObject().SetLayer(0);
    // Half a unit to the side of the shelf, which reaches only 0.25 from its centre, so the layer
    // is the one thing left to stop the paint.
    EXPECT_FALSE(Brush({0.5f, 3, 0.5f}).RaycastDown(true));
    EXPECT_EQ(area.paintedPixelCount(), 0);
}

TEST_F(PaintSceneTest, BrushWithoutTextureIsReportedOnce) {
    PaintArea& area = Surface();
    Painter& painter = Brush({0, 3, 0});
    painter.brushTexture = nullptr;
    LogCapture cap;
    EXPECT_FALSE(painter.RaycastDown(true));
    EXPECT_FALSE(painter.RaycastDown(true));
    // Two casts give one error, so the painter remembers that it has reported; otherwise a brush
    // that casts again and again would fill the log.
    EXPECT_EQ(cap.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Painter on \"Blob\" has no brush texture; it paints nothing"));
    EXPECT_EQ(area.paintedPixelCount(), 0);
}

TEST(PaintArea, SurfaceWithoutRendererOrMeshStillPaintsAndSaysWhy) {
    Engine rt;
    rt.AddSystem(std::make_unique<PhysicsWorld>());
    // Must exist before AddComponent, since the warnings are logged while the component is being
    // added.
    LogCapture cap;
    SceneObject& o = rt.CreateObject("Bare");
    PaintArea& area = o.AddComponent<PaintArea>();
    EXPECT_TRUE(
        cap.Contains(LogLevel::Warning,
                     "PaintArea on \"Bare\" has no mesh renderer with a material; its paint is not drawn"));
    EXPECT_TRUE(
        cap.Contains(LogLevel::Warning,
                     "PaintArea on \"Bare\" has no mesh with texture coordinates for its collider; brushes "
                     "cannot find it"));
    EXPECT_TRUE(cap.Contains(LogLevel::Warning,
                             "PaintArea on \"Bare\" is on layer 0; brushes only paint surfaces on layer 3"));
    auto brush = SolidBrush(4, 4, 255);
    // Calls the stamp directly, without a ray. All 4 x 4 pixels go to the computer because the
    // last argument is false.
    area.PaintOn({0.5f, 0.5f}, brush.get(), RED, false);
    EXPECT_EQ(area.aiPixelCount(), 16);
}

// The brush asset is a soft round stamp: opaque centre, alpha falling to 0 at the rim and corners.
TEST(PaintBrushAsset, IsASoftRoundStamp) {
    auto brush = Texture::LoadFromFile(std::string(KEST_DEFAULT_ASSET_DIR) + "/textures/brush.png");
    ASSERT_NE(brush, nullptr);
    ASSERT_EQ(brush->Width(), 32);
    ASSERT_EQ(brush->Height(), 32);
    const auto alpha = [&](int x, int y) { return brush->Row(y)[x * 4 + 3]; };
    EXPECT_EQ(alpha(16, 16), 255);
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(31, 31), 0);
    EXPECT_EQ(alpha(0, 16), 0);
    // Above the largest byte, 255, so the first comparison passes whatever the centre holds.
    int previous = 256;
    for (int x = 16; x < 32; ++x) {  // never rising from the centre outward
        EXPECT_LE(alpha(x, 16), previous) << x;
        previous = alpha(x, 16);
    }
    // Halfway from centre to rim the alpha must lie strictly between the ends. A hard-edged disc
    // would pass the loop above but fail here.
    EXPECT_GT(alpha(24, 16), 0);
    EXPECT_LT(alpha(24, 16), 255);
}

}  // namespace

// Templates can name both components and every field they register.
TEST(PaintArea, FieldsRegisterCompletely) {
    Engine rt;
    rt.RegisterTypes([](ResourceStore& store) {
        PaintArea::RegisterFields(store.Registry());
        Painter::RegisterFields(store.Registry());
    });
    const FieldRegistry& r = rt.Resources().Registry();
    EXPECT_NE(r.Find("PaintArea"), nullptr);
    EXPECT_NE(r.Find("Painter"), nullptr);
    // The enum needs an entry of its own, apart from the component that uses it.
    EXPECT_NE(r.Find("Painter.Type"), nullptr);
    EXPECT_TRUE(r.CheckComplete());
}
