// Components the render system drives register with it when enabled: the frame is built from those
// lists (in scene order, whatever order they registered in), and Camera::Main reads them too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/render/Renderer.h"

using namespace kest;

namespace {

class RenderRegistrationTest : public ::testing::Test {
protected:
    MeshRenderer& MakeMesh(const std::string& name) {
        SceneObject& o = rt.CreateObject(name);
        o.AddComponent<MeshFilter>().SetOwnedMesh(Mesh::CreatePlane(1, 1, 1, 1));
        return o.AddComponent<MeshRenderer>();
    }
    Camera& MakeCamera(const std::string& name) { return rt.CreateObject(name).AddComponent<Camera>(); }
    // Object names of the first pass's meshes, in draw order.
    std::vector<std::string> Drawn() {
        const RenderFrame& frame = renders->BuildFrame();
        std::vector<std::string> names;
        if (frame.passes.empty()) return names;
        for (const MeshDraw& d : frame.passes[0].meshes) names.emplace_back(d.objectName);
        return names;
    }

    Runtime rt;
    // Must stay declared after rt, because members are initialised in declaration order and this
    // one installs into it.
    RenderSystem* renders = &RenderSystem::Install(rt);
};

TEST_F(RenderRegistrationTest, ADisabledOrDestroyedRendererLeavesTheFrame) {
    MakeCamera("Camera");
    MeshRenderer& a = MakeMesh("A");
    MeshRenderer& b = MakeMesh("B");
    MakeMesh("C");
    // The camera counts as well as the three renderers, so later checks compare against this
    // number instead of a literal.
    const size_t registered = renders->RegisteredCount();
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"A", "B", "C"}));

    a.SetEnabled(false);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(renders->RegisteredCount(), registered - 1);

    // Destruction is deferred: the frame skips the object immediately, but its registration goes
    // only with the next step.
    rt.Destroy(b.GetSceneObject());
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"C"})) << "an object queued for destruction is not drawn";
    rt.Step();
    // Two fewer than at the start: A is disabled and B is gone.
    EXPECT_EQ(renders->RegisteredCount(), registered - 2) << "destroyed: unregistered, no dangling entry";

    a.GetSceneObject().SetActive(false);
    // Enabling the component is not enough while its object is inactive; both must hold before it
    // is drawn.
    a.SetEnabled(true);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"C"})) << "enabled on an inactive object: not drawn";
    a.GetSceneObject().SetActive(true);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"A", "C"})) << "back in scene order, not registration order";
}

TEST_F(RenderRegistrationTest, DrawOrderIsTheScenesWithTheKeptAliveSceneLast) {
    MakeCamera("Camera");
    MeshRenderer& a = MakeMesh("A");
    MakeMesh("B");
    MeshRenderer& c = MakeMesh("C");
    // Switching C and then A off and on makes the registration order B, C, A, which differs from
    // the scene order expected below.
    c.SetEnabled(false);
    c.SetEnabled(true);
    a.SetEnabled(false);
    a.SetEnabled(true);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"A", "B", "C"}));
    // Moves A out of the ordinary scene into the kept-alive one, which is drawn after it.
    rt.KeepAlive(a.GetSceneObject());
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"B", "C", "A"}));
}

// Everything is created before the install, which must then pick up components that had no system
// to register with when they were enabled.
TEST(RenderRegistration, ComponentsEnabledBeforeTheSystemExistedAreAdopted) {
    Runtime other;
    SceneObject& cam = other.CreateObject("Main Camera");
    cam.SetTag(Camera::MainCameraTag);
    Camera& camera = cam.AddComponent<Camera>();
    SceneObject& o = other.CreateObject("Early");
    o.AddComponent<MeshFilter>().SetOwnedMesh(Mesh::CreatePlane(1, 1, 1, 1));
    o.AddComponent<MeshRenderer>();
    RenderSystem& late = RenderSystem::Install(other);
    // The camera and the mesh renderer count; the mesh filter does not register.
    EXPECT_EQ(late.RegisteredCount(), 2u);
    ASSERT_EQ(late.BuildFrame().passes.size(), 1u);
    EXPECT_EQ(late.BuildFrame().passes[0].meshes.size(), 1u);
    EXPECT_EQ(Camera::Main(), &camera);
}

TEST_F(RenderRegistrationTest, MainCameraComesFromTheRegisteredCameras) {
    Camera& plain = MakeCamera("Plain");
    // A camera without the main tag is never a fallback.
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& main = MakeCamera("Main");
    main.GetSceneObject().SetTag(Camera::MainCameraTag);
    EXPECT_EQ(Camera::Main(), &main) << "a tag change needs no registration";
    // Disabling unregisters the camera, so its tag alone no longer makes it main.
    main.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    main.SetEnabled(true);
    EXPECT_EQ(Camera::Main(), &main);
    // The lookup reads the system's list, not the scene: a camera the system does not know is not found.
    renders->Unregister(main);
    EXPECT_EQ(Camera::Main(), nullptr);
    // Registering by hand restores the lookup without touching the component's enabled state.
    renders->Register(main);
    EXPECT_EQ(Camera::Main(), &main);
    (void)plain;
}

}  // namespace
