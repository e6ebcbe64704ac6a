/*
 * Checks the camera's conversions between world, screen and clip space, the choice of the main
 * camera, and the drawing order of base and overlay cameras. The conversion tests compare with
 * hand-worked pixels or check one path against another: to the screen and back, or through the
 * matrices. The order test also installs a render system, runs frames and reads the camera names
 * that the null backend recorded.
 */
#include <gtest/gtest.h>

#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/render/Camera.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/render/null/NullRenderBackend.h"

using namespace kest;

namespace {
class CameraTest : public ::testing::Test {
protected:
    // The body runs after rt is constructed. The pixel values in the tests rest on this size: its
    // halves, 400 and 300, are the screen centre.
    CameraTest() { rt.screen.SetSize(800, 600); }
    Camera& MakeCamera(const char* name, Vec3 position, Vec3 euler = Vec3(0)) {
        auto& o = rt.CreateObject(name);
        o.GetTransform().SetPosition(position);
        o.GetTransform().SetEulerAngles(euler);
        return o.AddComponent<Camera>();
    }
    Runtime rt;
};
}  // namespace

TEST_F(CameraTest, ScreenAxesFollowTheTransform) {
    Camera& cam = MakeCamera("cam", Vec3(0, 0, -10));
    cam.fieldOfView = 90;
    // Straight ahead lands in the middle, with z the distance in front.
    EXPECT_EQ(cam.WorldToScreenPoint(Vec3(0, 0, 0)), Vec3(400, 300, 10));
    // At 90 degrees the half-height at distance 10 is 10 units; +X is to the right, +Y up.
    const Vec3 top = cam.WorldToScreenPoint(Vec3(0, 10, 0));
    EXPECT_NEAR(top.y, 600, 1e-3);
    // At distance 10 the 300 pixels of half-height cover 10 units, 30 pixels a unit, so 5 units to
    // the right land at 400 + 150 = 550.
    const Vec3 right = cam.WorldToScreenPoint(Vec3(5, 0, 0));
    EXPECT_NEAR(right.x, 400 + 300 * 0.5f, 1e-3) << "horizontal scale follows the vertical field of view";
}

TEST_F(CameraTest, WorldToScreenAndBackRoundTrips) {
    struct Case {
        Vec3 position, euler;
        bool orthographic;
    };
    const Case cameras[] = {{Vec3(0, 5, -10), Vec3(20, 0, 0), false},
                            {Vec3(3, 8, 2), Vec3(60, -35, 10), false},
                            {Vec3(0, 10, 0), Vec3(90, 0, 0), true}};
    const Vec3 points[] = {Vec3(0), Vec3(1.5f, -0.5f, 2), Vec3(-3, 2, 4), Vec3(0.25f, 0, -1)};
    for (const Case& c : cameras) {
        Camera& cam = MakeCamera("cam", c.position, c.euler);
        cam.orthographic = c.orthographic;
        for (const Vec3& p : points) {
            const Vec3 screen = cam.WorldToScreenPoint(p);
            // screen.z carries the distance, which is what lets one pixel lead back to a single
            // point.
            const Vec3 back = cam.ScreenToWorldPoint(screen);
            EXPECT_NEAR(glm::distance(back, p), 0.0f, 1e-3f)
                << "camera at " << c.position.x << "," << c.position.y;
            // The ray through the point's screen position passes through the point.
            const Ray ray = cam.ScreenPointToRay(Vec2(screen));
            const Vec3 toPoint = p - ray.origin;
            // For a unit direction the cross product's length is the point's distance from the
            // ray's line. It is also 0 for a point behind the origin, so the dot product then
            // checks the side.
            EXPECT_NEAR(glm::length(glm::cross(toPoint, ray.direction)), 0.0f, 1e-3f);
            EXPECT_GT(glm::dot(toPoint, ray.direction), 0.0f);
        }
    }
}

TEST_F(CameraTest, ProjectionMatricesAgreeWithScreenPoints) {
    Camera& cam = MakeCamera("cam", Vec3(1, 2, -6), Vec3(10, 15, 0));
    const Vec3 p(0.5f, 1, 3);
    const Vec4 clip = cam.ProjectionMatrix() * cam.ViewMatrix() * Vec4(p, 1);
    const Vec3 ndc = Vec3(clip) / clip.w;
    const Vec3 screen = cam.WorldToScreenPoint(p);
    EXPECT_NEAR((ndc.x + 1) * 400, screen.x, 1e-2);
    EXPECT_NEAR((ndc.y + 1) * 300, screen.y, 1e-2);
    EXPECT_GT(clip.w, 0) << "a point in front has positive w";
    EXPECT_GT(ndc.z, -1);
    EXPECT_LT(ndc.z, 1);
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCamera) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& untagged = MakeCamera("plain", Vec3(0));
    Camera& first = MakeCamera("first", Vec3(0));
    Camera& second = MakeCamera("second", Vec3(0));
    first.GetSceneObject().SetTag("MainCamera");
    second.GetSceneObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), &first);
    // Disabling the component and deactivating the object must both take a camera out of the
    // choice.
    first.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &second);
    second.GetSceneObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    (void)untagged;
}

TEST_F(CameraTest, OverlaysDrawAfterTheirBaseCameraAndOnlyThere) {
    auto& rs = RenderSystem::Install(rt);
    Camera& main = MakeCamera("main", Vec3(0));
    Camera& ui = MakeCamera("ui", Vec3(0));
    ui.depth = 5;
    Camera& behind = MakeCamera("behind", Vec3(0));
    behind.depth = -1;
    Camera& celebration = MakeCamera("celebration", Vec3(0));
    celebration.renderType = CameraRenderType::Overlay;

    rt.Step();
    auto* backend = rs.BackendAs<NullRenderBackend>();
    EXPECT_EQ(backend->LastFrame().cameraOrder, (std::vector<std::string>{"behind", "main", "ui"}))
        << "an overlay camera outside any list is not drawn";

    main.AddOverlay(celebration);
    // The repeated call must not add a second entry: celebration is drawn once. ui likewise gives
    // up its own turn when it joins main's list, so it is not drawn twice.
    main.AddOverlay(celebration);
    main.AddOverlay(ui);
    rt.Step();
    EXPECT_EQ(backend->LastFrame().cameraOrder,
              (std::vector<std::string>{"behind", "main", "celebration", "ui"}));

    main.RemoveOverlay(celebration);
    rt.Destroy(ui.GetSceneObject());
    rt.Step();
    // Destroy takes effect at the end of a frame, so this second step is the first to run wholly
    // without ui. The test does not remove ui from main's list; it has to drop out by itself.
    rt.Step();
    EXPECT_EQ(backend->LastFrame().cameraOrder, (std::vector<std::string>{"behind", "main"}));
    EXPECT_TRUE(main.Overlays().empty());
}
