/*
 * Builds small meshes in memory and checks them by hand-worked numbers: generated planes and
 * spheres, recalculated normals, validation messages and blend shape weights. A shared helper
 * first has the mesh validate itself and then compares each triangle's winding with its vertex
 * normals. Only the blend shape test needs a Runtime, because weights live on a renderer component
 * rather than on the mesh.
 */
#include <gtest/gtest.h>

#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/Renderer.h"

using namespace kest;

namespace {
// Every triangle's front face (clockwise corners) must face along its vertices' normals.
void ExpectFrontFacesAlongNormals(const Mesh& m) {
    std::string error;
    // Validation comes first because the loop uses the indices to reach into positions and
    // normals. A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(m.Validate(&error)) << error;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        // The cross product of two edges points out of the side the corners wind around, and its
        // length is twice the area, so zero means a collapsed triangle.
        const Vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        ASSERT_GT(glm::length(face), 0.0f) << m.Name() << " triangle " << t / 3 << " is degenerate";
        EXPECT_GT(glm::dot(face, m.normals[a] + m.normals[b] + m.normals[c]), 0.0f)
            << m.Name() << " triangle " << t / 3 << " faces inwards";
    }
}
}  // namespace

TEST(MeshTest, PlaneHasCornerTextureCoordinatesAndFacesUp) {
    auto plane = Mesh::CreatePlane(4, 2, 2, 1);
    // Two segments by one give 3 x 2 = 6 vertices and 2 x 1 x 2 = 4 triangles.
    ASSERT_EQ(plane->VertexCount(), 6u);
    EXPECT_EQ(plane->TriangleCount(), 4u);
    EXPECT_EQ(plane->positions.front(), Vec3(-2, 0, -1));
    EXPECT_EQ(plane->uvs.front(), Vec2(0, 0));
    EXPECT_EQ(plane->positions.back(), Vec3(2, 0, 1));
    EXPECT_EQ(plane->uvs.back(), Vec2(1, 1));
    // Vertices run along x first, so the second one is halfway across the first row.
    EXPECT_EQ(plane->uvs[1], Vec2(0.5f, 0));
    ExpectFrontFacesAlongNormals(*plane);
}

TEST(MeshTest, SphereIsClosedOutwardFacing) {
    auto sphere = Mesh::CreateSphere(0.5f, 8, 6);
    for (const Vec3& p : sphere->positions) EXPECT_NEAR(glm::length(p), 0.5f, 1e-5f);
    ExpectFrontFacesAlongNormals(*sphere);
    const Bounds b = sphere->ComputeBounds();
    EXPECT_NEAR(b.max.y, 0.5f, 1e-5f);
    EXPECT_NEAR(b.min.y, -0.5f, 1e-5f);
}

TEST(MeshTest, RewrittenMeshBumpsRevisionAndRecomputesNormals) {
    auto m = Mesh::CreatePlane(1, 1);
    const uint64_t r = m->Revision();
    // Tilt the plane onto its side: normals must follow the geometry, not keep +Y.
    for (Vec3& p : m->positions) p = Vec3(0, p.x, p.z);
    m->RecalculateNormals();
    m->MarkChanged();
    EXPECT_EQ(m->Revision(), r + 1);
    // The tilted plane lies in x = 0; either side may be its front, hence the absolute value.
    EXPECT_NEAR(glm::abs(m->normals[0].x), 1.0f, 1e-5f);
}

TEST(MeshTest, ValidateNamesTheFault) {
    Mesh m("broken");
    m.positions = {Vec3(0), Vec3(1, 0, 0), Vec3(0, 0, 1)};
    // Three vertices allow indices 0 to 2, so the entry at position 2 is one too high.
    m.indices = {0, 1, 3};
    std::string error;
    EXPECT_FALSE(m.Validate(&error));
    EXPECT_EQ(error, "mesh 'broken': index 2 is 3 but there are 3 vertices");
}

TEST(MeshTest, BlendShapeWeightsByIndex) {
    Runtime rt;
    Mesh face("face");
    face.positions = {Vec3(0)};
    face.blendShapes = {{"blink", {Vec3(0, -1, 0)}}, {"smile", {Vec3(1, 0, 0)}}};
    auto& r = rt.CreateObject("eye").AddComponent<SkinnedMeshRenderer>();
    r.sharedMesh = &face;
    EXPECT_EQ(r.BlendShapeCount(), 2);
    EXPECT_EQ(r.GetBlendShapeWeight(1), 0.0f);
    r.SetBlendShapeWeight(1, 100);
    EXPECT_EQ(r.GetBlendShapeWeight(1), 100.0f);
    // Setting only index 1 still yields a full list, with 0 for the shape never set.
    EXPECT_EQ(r.BlendShapeWeights(), (std::vector<float>{0, 100}));

    LogCapture cap;
    r.SetBlendShapeWeight(2, 50);
    EXPECT_TRUE(
        cap.Contains(LogLevel::Error,
                     "SkinnedMeshRenderer.SetBlendShapeWeight: blend shape index 2 is out of range on 'eye' "
                     "(its mesh has 2 blend shapes)"));
    EXPECT_EQ(r.GetBlendShapeWeight(-1), 0.0f);
}
