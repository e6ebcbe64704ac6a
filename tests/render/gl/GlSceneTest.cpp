#include <gtest/gtest.h>

#include "GlFixture.h"
#include "runtime/core/Log.h"
#include "runtime/render/LineRenderer.h"
#include "runtime/render/Material.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/ParticleEffect.h"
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

// The paint is reconstructed smoothly: a disc painted with hard texel steps (alpha 1 inside, 0 outside)
// shows a round edge on screen, not a staircase of its texels, with its colour exact inside.
TEST_F(GlScene, PaintEdgeIsACurveNotTheTexelSteps) {
    Texture drawing(64, 64, "Drawing");
    drawing.Fill(Color::Clear());
    const Color side{0.1f, 0.3f, 0.9f, 1};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if ((x - 31.5f) * (x - 31.5f) + (y - 31.5f) * (y - 31.5f) < 5.5f * 5.5f)
                drawing.SetPixel(x, y, side);
    drawing.Apply();
    Material paint("PaintSurface", "Floor");
    paint.SetTexture("_DrawingTexture", &drawing);
    MakeFloor(paint);
    MakeCamera("Main", {0, 10, 0.001f}, {0, 0, 0});  // straight down: a texel is about 13 pixels wide
    const Screenshot shot = Frame();
    EXPECT_TRUE(Near(shot.At(Width / 2, Height / 2), side));
    // The disc's left edge, row by row, over the rows where the circle runs at about 45 degrees: a
    // staircase of 13-pixel texels would keep it in place for 13 rows at a time.
    auto leftEdge = [&](int row) {
        for (int x = 0; x < Width / 2; ++x)
            if (shot.At(x, row).r < 0.55f) return x;
        return -1;
    };
    int rows = 0, moved = 0, previous = leftEdge(Height / 2 + 25);
    for (int row = Height / 2 + 26; row < Height / 2 + 52; ++row) {
        const int x = leftEdge(row);
        ASSERT_GE(x, 0) << "row " << row;
        ++rows;
        if (x != previous) ++moved;
        previous = x;
    }
    EXPECT_GT(moved, rows / 2) << "the edge stayed put for runs of rows: texel steps";

    // Without relief and gloss, the edge blends the floor and the paint only: the empty texels'
    // black never shows as a dark fringe.
    paint.SetFloat("_Relief", 0);
    paint.SetFloat("_Gloss", 0);
    const Screenshot flat = Frame();
    const float eps = 3.0f / 255.0f;
    for (int y = Height / 2 - 90; y < Height / 2 + 90; ++y)
        for (int x = Width / 2 - 90; x < Width / 2 + 90; ++x) {
            const Color c = flat.At(x, y);
            ASSERT_TRUE(c.r >= side.r - eps && c.g >= side.g - eps && c.b >= side.b - eps)
                << "dark fringe at " << x << ", " << y << ": " << c.r << " " << c.g << " " << c.b;
        }
}

// The backdrop fills only what nothing else covers: the floor in front of it stays the floor's colour,
// and the rest shades from the bottom colour to the top one.
TEST_F(GlScene, BackdropShadesOnlyTheUncoveredPixels) {
    Material floorMaterial("Unlit");
    floorMaterial.color = {0, 1, 0, 1};
    MakeFloor(floorMaterial);
    Material sky("Backdrop", "Sky");
    sky.SetColor("_Top", {1, 0, 0, 1});
    sky.SetColor("_Bottom", {0, 0, 1, 1});
    sky.SetColor("_Glow", Color::Clear());
    SceneObject& backdrop = rt->CreateObject("Backdrop");
    auto mesh = std::make_unique<Mesh>("Backdrop");
    mesh->positions = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    mesh->indices = {0, 1, 2};
    backdrop.AddComponent<MeshFilter>().SetOwnedMesh(std::move(mesh));
    backdrop.AddComponent<MeshRenderer>().SetSharedMaterial(&sky);
    // Looking across the floor: its far edge is the horizon in the middle of the view.
    Camera& cam = MakeCamera("Main", {0, 2, -12}, {0, 2, 0});
    cam.GetTransform().LookAt({0, 0, 0}, Vec3(0, 1, 0));
    const Screenshot shot = Frame();
    EXPECT_TRUE(Near(shot.At(Width / 2, 5), {0, 1, 0, 1})) << "the floor was drawn over";
    const Color top = shot.At(Width / 2, Height - 3), high = shot.At(Width / 2, Height - 60);
    EXPECT_GT(top.r, 0.8f);
    EXPECT_LT(top.g, 0.05f);
    EXPECT_LT(top.b, high.b) << "toward the bottom colour further down";

    // An overlay camera that sees the backdrop's layer (the celebration's) leaves the picture below.
    Camera& overlay = MakeCamera("Overlay", {0, 1000, 0}, {0, 1000, 10});
    overlay.renderType = CameraRenderType::Overlay;
    overlay.clearFlags = CameraClear::DepthOnly;
    cam.AddOverlay(overlay);
    const Screenshot withOverlay = Frame();
    EXPECT_TRUE(Near(withOverlay.At(Width / 2, 5), {0, 1, 0, 1}))
        << "the overlay drew the backdrop over the floor";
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

// The backend draws the line and particle vertices the render system built, one draw for a run of
// them that samples the same texture and another where the texture changes.
TEST_F(GlScene, LinesAndParticlesDrawTheirVerticesOneDrawPerTextureRun) {
    Camera& cam = MakeCamera("Main", {0, 10, 0}, {0, 0, 0});
    LineRenderer& line = rt->CreateObject("Line").AddComponent<LineRenderer>();
    line.positions = {{-3, 0, 0}, {3, 0, 0}};
    line.startWidth = line.endWidth = 1;
    line.startColor = line.endColor = {0, 1, 0, 1};
    SceneObject& sparksObject = rt->CreateObject("Sparks");
    sparksObject.GetTransform().SetPosition({0, 0, 3});
    ParticleEffect& sparks = sparksObject.AddComponent<ParticleEffect>();
    sparks.playOnAwake = false;
    sparks.startSpeed = {0, 0};
    sparks.startSize = {1.5f, 1.5f};
    sparks.startLifetime = {100, 100};
    sparks.startColor = {1, 0, 0, 1};
    sparks.Emit(1);

    Screenshot shot = Frame();
    const Vec2 onLine = Vec2(cam.WorldToScreenPoint({1, 0, 0.3f}));
    const Vec2 onSpark = Vec2(cam.WorldToScreenPoint({0.5f, 0, 3.5f}));
    EXPECT_TRUE(Near(shot.At(int(onLine.x), int(onLine.y)), Color{0, 1, 0, 1}));
    EXPECT_TRUE(Near(shot.At(int(onSpark.x), int(onSpark.y)), Color{1, 0, 0, 1}));
    const Vec2 offLine = Vec2(cam.WorldToScreenPoint({1, 0, 0.7f}));
    EXPECT_TRUE(Near(shot.At(int(offLine.x), int(offLine.y)), Color::Black())) << "the ribbon is 1 wide";
    EXPECT_EQ(backend->LastFrame().drawCalls, 1) << "without materials both sample white";

    Texture pink(2, 2, "Pink");
    pink.Fill({1, 0.5f, 1, 1});
    pink.Apply();
    Material tinted("Unlit", "Pink");
    tinted.SetTexture("_MainTex", &pink);
    line.SetSharedMaterial(&tinted);
    shot = Frame();
    EXPECT_TRUE(Near(shot.At(int(onLine.x), int(onLine.y)), Color{0, 0.5f, 0, 1})) << "its texture sampled";
    EXPECT_TRUE(Near(shot.At(int(onSpark.x), int(onSpark.y)), Color{1, 0, 0, 1}));
    EXPECT_EQ(backend->LastFrame().drawCalls, 2);
}

}  // namespace
