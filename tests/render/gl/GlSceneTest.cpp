#include <gtest/gtest.h>

#include "GlFixture.h"
#include "runtime/core/Log.h"
#include "runtime/render/Material.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/QualitySettings.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/gl/GlShader.h"

using namespace kest;
using namespace kest::test;

namespace {

class GlScene : public GlFixture {
protected:
    // A 20 x 20 floor plane at y = 0 drawn with `material`.
    MeshRenderer& MakeFloor(Material& material) {
        SceneObject& o = rt->CreateObject("Floor");
        o.AddComponent<MeshFilter>().SetOwnedMesh(Mesh::CreatePlane(20, 20, 4, 4));
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.SetSharedMaterial(&material);
        return r;
    }

    // Where the centre of texel (x, y) of a texture on the floor appears on screen.
    static Vec2 TexelOnScreen(const Camera& cam, const Texture& t, int x, int y) {
        const float wx = -10 + (static_cast<float>(x) + 0.5f) / static_cast<float>(t.Width()) * 20;
        const float wz = -10 + (static_cast<float>(y) + 0.5f) / static_cast<float>(t.Height()) * 20;
        return Vec2(cam.WorldToScreenPoint({wx, 0, wz}));
    }
};

TEST_F(GlScene, PaintShowsTheSideColourWhereItWasWrittenAndWhiteElsewhere) {
    Texture drawing(64, 64, "Drawing");
    drawing.Fill(Color::Clear());
    drawing.Apply();
    Material paint("PaintSurface", "Floor");
    paint.SetTexture("_DrawingTexture", &drawing);
    MakeFloor(paint);
    // Tilted, so a mirrored projection or a flipped texture would put the paint elsewhere.
    Camera& cam = MakeCamera("Main", {2, 12, -6}, {0, 0, 0});
    Frame();

    const Color side{0.9f, 0.2f, 0.1f, 1};
    for (int y = 28; y < 38; ++y)
        for (int x = 24; x < 34; ++x) drawing.SetPixel(x, y, side);
    drawing.Apply();
    const Screenshot shot = Frame();
    // Only the written rectangle went to the GPU.
    EXPECT_EQ(backend->LastFrame().texturePixelsUploaded, 100);

    const Vec2 painted = TexelOnScreen(cam, drawing, 29, 33);
    EXPECT_TRUE(Near(shot.At(int(painted.x), int(painted.y)), side))
        << "at " << painted.x << ", " << painted.y;
    // Just outside the paint on each side.
    for (auto [x, y] : {std::pair{29, 25}, {29, 41}, {21, 33}, {37, 33}}) {
        const Vec2 p = TexelOnScreen(cam, drawing, x, y);
        ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.x < Width && p.y < Height);
        const Color c = shot.At(int(p.x), int(p.y));
        EXPECT_TRUE(Near(c, Color::White())) << "texel " << x << ", " << y << " at " << p.x << ", " << p.y
                                             << ": " << c.r << " " << c.g << " " << c.b;
    }
}

TEST_F(GlScene, LitBlobIsShadedAndOverlayCameraDrawsOverTheBase) {
    Material floorMaterial("Unlit");
    floorMaterial.color = {0, 0, 1, 1};
    MakeFloor(floorMaterial);
    MakeCamera("Main", {0, 10, 0.01f}, {0, 0, 0});

    // The overlay sees only layer 5, where a lit sphere sits; its pass clears depth, not colour.
    Material lit("Lit");
    lit.color = {1, 1, 1, 1};
    SceneObject& blob = rt->CreateObject("Blob");
    blob.SetLayer(5);
    blob.GetTransform().SetPosition({0, -5, 0});  // below the floor: hidden unless depth was cleared
    blob.AddComponent<MeshFilter>().SetOwnedMesh(Mesh::CreateSphere(2));
    blob.AddComponent<MeshRenderer>().SetSharedMaterial(&lit);
    Camera& overlay = MakeCamera("Overlay", {0, 10, 0.01f}, {0, 0, 0});
    overlay.renderType = CameraRenderType::Overlay;
    overlay.cullingMask = 1 << 5;
    rt->FindObject("Main")->GetComponent<Camera>()->AddOverlay(overlay);
    rt->FindObject("Main")->GetComponent<Camera>()->cullingMask = 1;

    const Screenshot shot = Frame();
    const Color corner = shot.At(3, 3);
    EXPECT_TRUE(Near(corner, {0, 0, 1, 1}));
    const Color centre = shot.At(Width / 2, Height / 2);
    EXPECT_GT(centre.r, 0.5f);  // the sphere, lit from above
    EXPECT_NEAR(centre.r, centre.b, 0.02f);
}

TEST_F(GlScene, MissingPiecesDrawMagentaAndAreReportedOnce) {
    Texture empty(0, 0, "Broken");
    Material m("Unlit", "WithBrokenTexture");
    m.SetTexture("_MainTex", &empty);
    MakeFloor(m);
    MakeCamera("Main", {0, 10, 0.01f}, {0, 0, 0});
    LogCapture cap;
    Screenshot shot = Frame();
    shot = Frame();
    EXPECT_TRUE(Near(shot.At(Width / 2, Height / 2), {1, 0, 1, 1}));
    EXPECT_TRUE(
        cap.Contains(LogLevel::Warning, "Texture 'Broken' has no pixels; drawing a magenta placeholder"));
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1u);
}

TEST_F(GlScene, ShaderThatDoesNotCompileIsNamedWithTheDriversLog) {
    std::string error;
    const GLuint p =
        CompileProgram("Broken", shaders::MeshVertex, "#version 330 core\nvoid main() { oops; }\n", &error);
    EXPECT_EQ(p, 0u);
    EXPECT_NE(error.find("Shader 'Broken' (fragment stage) does not compile: "), std::string::npos) << error;
    EXPECT_NE(error.find("oops"), std::string::npos) << error;
}

}  // namespace

namespace {

// A lowered quality level draws the cameras at a fraction of the resolution, stretched over the
// whole screen, while the UI stays at full resolution; raising it again draws at full size.
TEST_F(GlScene, ALowQualityLevelDrawsTheWorldSmallerAndTheUiSharp) {
    Material unlit("Unlit", "Floor");
    unlit.color = {0.1f, 0.8f, 0.2f, 1};
    MakeFloor(unlit);
    MakeCamera("Main", {0, 40, 0}, {0, 0, 0}, Color{0.2f, 0.3f, 0.9f, 1});
    Canvas& canvas = MakeCanvas();
    // One pixel wide: a stretched low-resolution image could not keep it crisp.
    MakeRect("Line", canvas.GetTransform(), {100, 0, 1, Height}).GetSceneObject().AddComponent<Image>();

    QualitySettings& q = *QualitySettings::Current();
    Screenshot full = Frame();
    EXPECT_FLOAT_EQ(backend->LastFrame().renderScale, 1.0f);
    q.SetLevel(0);
    Screenshot low = Frame();
    EXPECT_FLOAT_EQ(backend->LastFrame().renderScale, q.Options().renderScale);
    ASSERT_LT(q.Options().renderScale, 1.0f);
    for (const Screenshot* shot : {&full, &low}) {
        // The world still covers the screen: the sky at the corners, the floor in the middle.
        for (auto [x, y] : {std::pair{0, 0}, {Width - 1, Height - 1}})
            EXPECT_TRUE(Near(shot->At(x, y), Color{0.2f, 0.3f, 0.9f, 1})) << x << ", " << y;
        EXPECT_TRUE(Near(shot->At(Width / 2 + 20, Height / 2), Color{0.1f, 0.8f, 0.2f, 1}));
        EXPECT_TRUE(Near(shot->At(100, Height / 2), Color::White()));
        EXPECT_TRUE(Near(shot->At(101, Height / 2), Color{0.1f, 0.8f, 0.2f, 1}))
            << "the UI line's neighbour is the world, not a blur of the line";
    }
    q.SetLevel(static_cast<int>(q.Names().size()) - 1);
    Frame();
    EXPECT_FLOAT_EQ(backend->LastFrame().renderScale, 1.0f);
}

}  // namespace
