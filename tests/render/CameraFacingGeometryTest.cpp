// The vertices the render system builds for lines, trails and particles, read headless from the null
// backend (the GL backend draws the same ones).
#include <gtest/gtest.h>

#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/render/Camera.h"
#include "runtime/render/LineRenderer.h"
#include "runtime/render/Material.h"
#include "runtime/render/ParticleEffect.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/render/TrailRenderer.h"
#include "runtime/render/null/NullRenderBackend.h"

using namespace kest;

namespace {

constexpr float kEps = 1e-4f;

class CameraFacingGeometryTest : public ::testing::Test {
protected:
    CameraFacingGeometryTest() : renders(RenderSystem::Install(rt)) { rt.screen.SetSize(200, 200); }

    Camera& MakeCamera(const char* name, Vec3 position, Vec3 eulerDegrees = Vec3(0)) {
        SceneObject& o = rt.CreateObject(name);
        o.GetTransform().SetPosition(position);
        o.GetTransform().SetEulerAngles(eulerDegrees);
        return o.AddComponent<Camera>();
    }
    const NullFrameStats& Drawn() {
        rt.Step();
        return renders.BackendAs<NullRenderBackend>()->LastFrame();
    }

    Runtime rt;
    RenderSystem& renders;
};

void ExpectNear(Vec3 actual, Vec3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, kEps) << what;
    EXPECT_NEAR(actual.y, expected.y, kEps) << what;
    EXPECT_NEAR(actual.z, expected.z, kEps) << what;
}

}  // namespace

// A ribbon along x seen from the front spreads along y, seen from above along z; its width and
// colour run from start to end by length (the middle point is a quarter of the way), tinted by the
// material.
TEST_F(CameraFacingGeometryTest, LineRibbonFacesTheEyeWithItsWidthAndColourByLength) {
    struct Case {
        const char* camera;
        Vec3 position, euler, across;  // `across`: the unit side of the ribbon from left to right
    } cases[] = {{"front", {0, 0, -10}, {0, 0, 0}, {0, 1, 0}}, {"above", {0, 10, 0}, {90, 0, 0}, {0, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera);
        Camera& cam = MakeCamera(c.camera, c.position, c.euler);
        auto& line = rt.CreateObject("line").AddComponent<LineRenderer>();
        line.positions = {{0, 0, 0}, {1, 0, 0}, {4, 0, 0}};
        line.startWidth = 1;
        line.endWidth = 0.2f;
        line.startColor = {1, 0, 0, 1};
        line.endColor = {0, 0, 1, 1};
        Material tint("Unlit", "Tint");
        tint.color = {0.5f, 1, 1, 1};
        line.sharedMaterials = {Ref<Material>(&tint)};

        const NullFrameStats& stats = Drawn();
        ASSERT_EQ(stats.geometry.size(), 1u);
        const NullPassGeometry& g = stats.geometry[0];
        ASSERT_EQ(g.batches.size(), 1u);
        EXPECT_EQ(g.batches[0].kind, WorldDrawKind::Line);
        EXPECT_EQ(g.batches[0].material, &tint);
        ASSERT_EQ(g.vertices.size(), 12u) << "two triangles for each of the two segments";
        // Segment 1: prev-left, prev-right, right, prev-left, right, left.
        const float midWidth = 1 + (0.2f - 1) * 0.25f;
        ExpectNear(g.vertices[0].position, -c.across * 0.5f, "start, left");
        ExpectNear(g.vertices[1].position, c.across * 0.5f, "start, right");
        ExpectNear(g.vertices[2].position, Vec3(1, 0, 0) + c.across * (midWidth / 2), "middle, right");
        ExpectNear(g.vertices[5].position, Vec3(1, 0, 0) - c.across * (midWidth / 2), "middle, left");
        ExpectNear(g.vertices[8].position, Vec3(4, 0, 0) + c.across * 0.1f, "end, right");
        EXPECT_EQ(g.vertices[0].color, PackColor({0.5f, 0, 0, 1})) << "start colour times the tint";
        EXPECT_EQ(g.vertices[2].color, PackColor(Color(0.75f * 0.5f, 0, 0.25f, 1)));
        EXPECT_EQ(g.vertices[8].color, PackColor({0, 0, 1, 1}));
        EXPECT_FLOAT_EQ(g.vertices[2].uv.x, 0.25f);
        EXPECT_FLOAT_EQ(g.vertices[1].uv.y, 1.0f);
        EXPECT_FLOAT_EQ(g.vertices[0].uv.y, 0.0f);
        EXPECT_EQ(stats.lines, 1);

        rt.DestroyImmediate(line.GetSceneObject());
        rt.DestroyImmediate(cam.GetSceneObject());
    }
}

TEST_F(CameraFacingGeometryTest, LineVerticesByPointCountLoopAndSpace) {
    MakeCamera("front", {0, 0, -10});
    struct Case {
        const char* name;
        int points;
        bool loop, world;
        size_t vertices;
    } cases[] = {{"no point", 0, false, true, 0},
                 {"one point", 1, false, true, 0},
                 {"two points", 2, false, true, 6},
                 {"a loop of two stays open", 2, true, true, 6},
                 {"a loop of three closes", 3, true, true, 18},
                 {"local space", 2, false, false, 6}};
    auto& line = rt.CreateObject("line").AddComponent<LineRenderer>();
    line.GetTransform().SetPosition({0, 5, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line.positions.clear();
        for (int i = 0; i < c.points; ++i) line.positions.push_back({float(i), float(i % 2), 0});
        line.loop = c.loop;
        line.useWorldSpace = c.world;
        const NullPassGeometry& g = Drawn().geometry.at(0);
        ASSERT_EQ(g.vertices.size(), c.vertices);
        EXPECT_EQ(g.batches.size(), c.vertices ? 1u : 0u) << "nothing to draw makes no batch";
        if (c.vertices == 0) continue;
        const Vec3 firstMiddle = (g.vertices[0].position + g.vertices[1].position) * 0.5f;
        ExpectNear(firstMiddle, c.world ? Vec3(0) : Vec3(0, 5, 0), "the ribbon starts on the first point");
        if (c.loop && c.points > 2)
            ExpectNear((g.vertices[14].position + g.vertices[17].position) * 0.5f, Vec3(0),
                       "a loop ends back on its first point");
    }

    renders.SetDrawsNothing(true);
    const int64_t before = renders.BackendAs<NullRenderBackend>()->FramesDrawn();
    rt.Step();
    EXPECT_EQ(renders.BackendAs<NullRenderBackend>()->FramesDrawn(), before)
        << "a run that draws nothing builds no frame";
}

// The ribbon starts at the newest point, at the object, and fades to the end colour at the oldest,
// by length along the points.
TEST_F(CameraFacingGeometryTest, TrailFadesFromTheObjectToItsOldestPoint) {
    MakeCamera("front", {0, 0, -10});
    auto& trail = rt.CreateObject("trail").AddComponent<TrailRenderer>();
    trail.time = 100;
    trail.startWidth = 0.4f;
    trail.endWidth = 0;
    trail.startColor = {1, 1, 1, 1};
    trail.endColor = {1, 1, 1, 0};
    for (float x : {0.0f, 1.0f, 2.0f, 4.0f}) {
        trail.GetTransform().SetPosition({x, 0, 0});
        rt.Step();
    }
    const NullFrameStats& stats = Drawn();
    const NullPassGeometry& g = stats.geometry.at(0);
    ASSERT_EQ(trail.PositionCount(), 4);
    ASSERT_EQ(g.vertices.size(), 18u);
    EXPECT_EQ(stats.trails, 1);
    // Running towards -x seen from the front, the ribbon's left edge is its upper one.
    ExpectNear(g.vertices[0].position, Vec3(4, 0.2f, 0), "newest point, full width");
    ExpectNear(g.vertices[1].position, Vec3(4, -0.2f, 0), "newest point, full width");
    // Each segment's far edge: at x = 2 (half the length), 1, then the oldest point 0.
    const struct {
        size_t vertex;
        float x, share;
    } edges[] = {{2, 2, 0.5f}, {8, 1, 0.75f}, {14, 0, 1}};
    for (const auto& e : edges) {
        SCOPED_TRACE(e.x);
        EXPECT_EQ(g.vertices[e.vertex].color, PackColor(Color(1, 1, 1, 1 - e.share)));
        ExpectNear(g.vertices[e.vertex].position, Vec3(e.x, -0.2f * (1 - e.share), 0), "narrowing");
    }
    EXPECT_EQ(g.vertices[0].color.a, 255);
}

// Each pass gets its own quads: a square of the particle's size around it, in the camera's right and
// up axes, so the same particle lies flat in x-y for a camera in front and in x-z for one above.
TEST_F(CameraFacingGeometryTest, ParticleQuadsFaceEachCamera) {
    Camera& front = MakeCamera("front", {0, 0, -10});
    Camera& above = MakeCamera("above", {0, 10, 0}, {90, 0, 0});
    above.depth = 1;
    SceneObject& o = rt.CreateObject("sparks");
    o.GetTransform().SetPosition({1, 2, 3});
    auto& effect = o.AddComponent<ParticleEffect>();
    effect.playOnAwake = false;
    effect.startSize = {0.5f, 2};
    effect.startColor = {1, 0.5f, 0, 1};
    Material tint("Particles", "Tint");
    tint.color = {1, 1, 1, 0.5f};
    effect.material = Ref<Material>(&tint);
    effect.Emit(5);

    const NullFrameStats& stats = Drawn();
    ASSERT_EQ(stats.geometry.size(), 2u);
    EXPECT_EQ(stats.particles, 2 * effect.ParticleCount()) << "once in each pass";
    const Camera* cameras[] = {&front, &above};
    for (size_t pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(cameras[pass]->GetSceneObject().Name());
        const Vec3 right = cameras[pass]->GetTransform().Right(), up = cameras[pass]->GetTransform().Up();
        const NullPassGeometry& g = stats.geometry[pass];
        ASSERT_EQ(g.vertices.size(), 6u * static_cast<size_t>(effect.ParticleCount()));
        for (size_t i = 0; i < effect.Particles().size(); ++i) {
            const Particle& p = effect.Particles()[i];
            const WorldVertex* q = &g.vertices[6 * i];  // bl, tl, tr, bl, tr, br
            const float h = p.size / 2;
            const Vec3 c = effect.WorldPosition(p);
            ExpectNear(q[0].position, c - right * h - up * h, "bottom left");
            ExpectNear(q[2].position, c + right * h + up * h, "top right");
            ExpectNear(q[5].position, c + right * h - up * h, "bottom right");
            EXPECT_EQ(q[0].color, PackColor(p.color * tint.color));
            EXPECT_EQ(q[2].uv, Vec2(1, 0));
        }
    }
}
