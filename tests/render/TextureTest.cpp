/*
 * Checks a texture's pixel storage and the path of its changes to the renderer. Writes gather into
 * a changed rectangle, Apply turns that into a pending upload and a new revision, and taking the
 * upload empties it. The last test runs the whole path with a render system and a backend that
 * records uploads instead of needing a GPU.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/render/Camera.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/Texture.h"
#include "runtime/render/null/NullRenderBackend.h"

using namespace kest;

TEST(TextureTest, WritesAreClampedAndReadBackInSteps) {
    struct Case {
        float written;
        float readBack;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Channels are stored in steps of 1/255 and rounded: 0.2 x 255 = 51 exactly, and 0.5 x 255 =
    // 127.5 becomes 128. NaN reads back as 0, and infinities land on the nearest end.
    const Case cases[] = {{-0.5f, 0},           {-inf, 0}, {nan, 0},  {0, 0},    {0.2f, 51 / 255.0f},
                          {0.5f, 128 / 255.0f}, {1, 1},    {1.5f, 1}, {1000, 1}, {inf, 1}};
    Texture t(4, 4);
    for (const Case& c : cases) {
        t.SetPixel(1, 2, Color(c.written, c.written, c.written, c.written));
        const Color got = t.GetPixel(1, 2);
        EXPECT_FLOAT_EQ(got.r, c.readBack) << "written " << c.written;
        EXPECT_FLOAT_EQ(got.a, c.readBack) << "written " << c.written;
    }
    // Alpha 0 stays exactly 0, which the paint counting relies on.
    t.SetPixel(0, 0, Color(0.3f, 0.3f, 0.3f, 0));
    EXPECT_EQ(t.GetPixel(0, 0).a, 0.0f);
}

TEST(TextureTest, OutOfRangeAccessIsIgnored) {
    Texture t(2, 2);
    t.Fill(Color::White());
    t.Apply();
    // Takes the upload left by creation and Fill, so that anything pending afterwards could come
    // only from the writes below.
    t.TakePendingUpload();
    t.SetPixel(-1, 0, Color::Red());
    t.SetPixel(2, 1, Color::Red());
    t.Apply();
    EXPECT_TRUE(t.PendingUpload().Empty());
    // Reading outside the texture gives the clear colour, not the nearest pixel's white.
    EXPECT_EQ(t.GetPixel(5, 5), Color::Clear());
}

TEST(TextureTest, UploadCoversOnlyTheChangedRectangle) {
    Texture t(16, 8);
    EXPECT_EQ(t.TakePendingUpload(), (PixelRect{0, 0, 16, 8}));  // a new texture uploads whole

    t.SetPixel(2, 3, Color::Red());
    t.SetPixel(5, 1, Color::Red());
    EXPECT_TRUE(t.PendingUpload().Empty()) << "nothing is pending before Apply";
    const uint64_t before = t.Revision();
    t.Apply();
    // The box around (2, 3) and (5, 1) starts at (2, 1) and includes both ends: 5 - 2 + 1 = 4 wide
    // and 3 - 1 + 1 = 3 high.
    EXPECT_EQ(t.PendingUpload(), (PixelRect{2, 1, 4, 3}));
    EXPECT_EQ(t.Revision(), before + 1);

    // Raw writes report their own rectangle, clipped to the texture; applies accumulate until taken.
    t.MarkChanged({14, 6, 10, 10});
    t.Apply();
    // The raw rectangle is clipped to {14, 6, 2, 2}; joined with the earlier one it spans x 2 to
    // 16 and y 1 to 8, giving 14 x 7.
    EXPECT_EQ(t.TakePendingUpload(), (PixelRect{2, 1, 14, 7}));
    EXPECT_TRUE(t.PendingUpload().Empty());

    const uint64_t unchanged = t.Revision();
    t.Apply();
    EXPECT_EQ(t.Revision(), unchanged) << "an Apply with nothing written is not a new revision";
}

TEST(TextureTest, RenderingConsumesPendingUploadsOfDrawnTextures) {
    Runtime rt;
    RenderSystem& rs = RenderSystem::Install(rt);
    auto* backend = rs.BackendAs<NullRenderBackend>();
    ASSERT_NE(backend, nullptr);

    auto& camObject = rt.CreateObject("cam");
    camObject.AddComponent<Camera>();
    Texture drawing(8, 8, "drawing");
    Material mat("PaintSurface");
    // The texture is reached through the material of a drawn surface; that use is what gets it
    // uploaded.
    mat.SetTexture("_DrawingTexture", &drawing);
    auto& surface = rt.CreateObject("surface");
    surface.AddComponent<MeshFilter>().SetOwnedMesh(Mesh::CreatePlane(1, 1));
    surface.AddComponent<MeshRenderer>().SetSharedMaterial(&mat);

    rt.Step();
    EXPECT_EQ(backend->LastUpload(drawing.InstanceId()), (PixelRect{0, 0, 8, 8}));
    EXPECT_TRUE(drawing.PendingUpload().Empty());
    // Later checks count from here, so uploads of other textures in the first frame do not matter.
    const int64_t uploads = backend->UploadCount();

    drawing.SetPixel(3, 4, Color::Green());
    drawing.Apply();
    rt.Step();
    EXPECT_EQ(backend->UploadCount(), uploads + 1);
    EXPECT_EQ(backend->LastUpload(drawing.InstanceId()), (PixelRect{3, 4, 1, 1}));
    rt.Step();
    EXPECT_EQ(backend->UploadCount(), uploads + 1) << "an unchanged texture is not uploaded again";
    // One frame for each of the three steps, including the one that uploaded nothing.
    EXPECT_EQ(backend->FramesDrawn(), 3);
}
