// The cost of one physics step through the runtime's physics layer (sync, Bullet step, write-back,
// trigger contacts) next to a bare Bullet world holding the same bodies, stepped directly: two
// 200-node blobs resting on a mesh floor. Both worlds start from the same drop and settle for the
// same number of steps before timing, and both are timed over the same number of steps.
// Goal: the layer adds at most 10% to Bullet's own step.
#include <benchmark/benchmark.h>

#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MedianReporter.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/physics/BulletMemory.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/SoftBody.h"

namespace {

constexpr int Nodes = 200;
constexpr int SettleSteps = 50;
constexpr int TimedSteps = 3000;
constexpr float Dt = 0.02f;
const kest::Vec3 BlobA{-0.6f, 1.0f, 0.0f};
const kest::Vec3 BlobB{0.6f, 1.2f, 0.1f};

void OurLayer(benchmark::State& state) {
    kest::Runtime rt;
    auto& world = rt.AddSystem(std::make_unique<kest::PhysicsWorld>());
    rt.CreateObject("Floor").AddComponent<kest::MeshCollider>().SetPlane(10, 10, 4, 4);
    for (kest::Vec3 at : {BlobA, BlobB}) {
        auto& o = rt.CreateObject("Blob");
        o.GetTransform().SetPosition(at);
        o.AddComponent<kest::SoftBody>().nodeCount = Nodes;
    }
    for (int i = 0; i < SettleSteps; ++i) world.PhysicsStep(Dt);
    for (auto _ : state) world.PhysicsStep(Dt);
}

// The same bodies and settings as the layer builds, without the layer.
void BareBullet(benchmark::State& state) {
    btSoftBodyRigidBodyCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    const btVector3 gravity(0, -9.81f, 0);
    world.setGravity(gravity);
    world.getWorldInfo().m_gravity = gravity;

    std::vector<btScalar> vertices;
    std::vector<int> indices;
    const int cells = 4;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) vertices.insert(vertices.end(), {(x / float(cells) - 0.5f) * 10, 0, (z / float(cells) - 0.5f) * 10});
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            const int a = z * (cells + 1) + x, b = a + cells + 1;
            indices.insert(indices.end(), {a, b, b + 1, a, b + 1, a + 1});
        }
    btTriangleIndexVertexArray mesh(static_cast<int>(indices.size() / 3), indices.data(), 3 * sizeof(int),
                                    static_cast<int>(vertices.size() / 3), vertices.data(), 3 * sizeof(btScalar));
    btBvhTriangleMeshShape floorShape(&mesh, true);
    btCollisionObject floor;
    floor.setCollisionShape(&floorShape);
    floor.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    world.addCollisionObject(&floor);

    const kest::SoftBody defaults;
    std::vector<std::unique_ptr<btSoftBody>> blobs;
    for (kest::Vec3 at : {BlobA, BlobB}) {
        const btVector3 r(defaults.radii.x, defaults.radii.y, defaults.radii.z);
        blobs.emplace_back(btSoftBodyHelpers::CreateEllipsoid(world.getWorldInfo(), btVector3(at.x, at.y, at.z), r, Nodes - 3));
        btSoftBody& sb = *blobs.back();
        sb.getCollisionShape()->setMargin(0.05f);
        sb.m_cfg.collisions = btSoftBody::fCollision::SDF_RS | btSoftBody::fCollision::VF_SS;
        sb.m_cfg.kKHR = 1;
        sb.m_cfg.kCHR = 1;
        sb.setTotalMass(defaults.totalMass, true);
        sb.setPose(false, true);
        sb.m_cfg.kPR = defaults.pressure;
        sb.m_cfg.kMT = defaults.poseMatching;
        sb.m_cfg.kDP = defaults.damping;
        sb.m_cfg.kDF = defaults.friction;
        sb.m_cfg.piterations = defaults.iterations;
        sb.m_materials[0]->m_kLST = defaults.stiffness;
        world.addSoftBody(&sb);
    }
    for (int i = 0; i < SettleSteps; ++i) world.stepSimulation(Dt, 0, Dt);
    for (auto _ : state) world.stepSimulation(Dt, 0, Dt);
    for (auto& b : blobs) world.removeSoftBody(b.get());
    world.removeCollisionObject(&floor);
}

BENCHMARK(BareBullet)->Iterations(TimedSteps)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(OurLayer)->Iterations(TimedSteps)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    kest::Log::SetStderrLevel(kest::LogLevel::Warning);
    // Both worlds take Bullet's memory from the same pool the layer installs, so that the comparison
    // is of the layer's work alone.
    kest::detail::InstallBulletMemory();
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double bare = reporter.medianMicros["BareBullet"];
    const double ours = reporter.medianMicros["OurLayer"];
    if (bare > 0 && ours > 0) {
        std::printf("\nOne step, two %d-node blobs on a mesh floor (median of 5 x %d steps):\n", Nodes, TimedSteps);
        std::printf("  bare Bullet world   %8.1f us\n", bare);
        std::printf("  through our layer   %8.1f us\n", ours);
        std::printf("  ratio               %8.3f  (goal: at most 1.100, the layer adding at most 10%%)\n", ours / bare);
        std::printf("  %s\n", ours / bare <= 1.10 ? "goal met" : "goal NOT met");
    }
    return 0;
}
