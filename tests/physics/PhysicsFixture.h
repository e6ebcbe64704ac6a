// A headless runtime with a physics world, and small builders for the objects the physics tests use.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/SoftBody.h"

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

namespace kest::test {

class PhysicsFixture : public ::testing::Test {
protected:
    Runtime rt;
    PhysicsWorld& world = rt.AddSystem(std::make_unique<PhysicsWorld>());

    // A 10 x 10 mesh floor at height y, centred on (cx, cz), uv 0..1 along +X and +Z.
    MeshCollider& Floor(float y = 0, float cx = 0, float cz = 0, int layer = 0) {
        SceneObject& o = rt.CreateObject("Floor");
        o.SetLayer(layer);
        o.GetTransform().SetPosition({cx, y, cz});
        auto& m = o.AddComponent<MeshCollider>();
        m.SetPlane(10, 10, 4, 4);
        return m;
    }
    template <typename C>
    C& Shape(const std::string& name, Vec3 position, int layer = 0) {
        SceneObject& o = rt.CreateObject(name);
        o.SetLayer(layer);
        o.GetTransform().SetPosition(position);
        return o.AddComponent<C>();
    }
    SoftBody& Blob(const std::string& name, Vec3 position, int nodes = 128) {
        SceneObject& o = rt.CreateObject(name);
        o.GetTransform().SetPosition(position);
        auto& s = o.AddComponent<SoftBody>();
        s.nodeCount = nodes;
        return s;
    }
    // Runs physics steps directly, as the frame loop does.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.PhysicsStep(0.02f);
    }
};

inline std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (const auto& h : hits) out.push_back(h.collider ? h.collider->GetSceneObject().Name() : "<none>");
    return out;
}

}  // namespace kest::test
