#include "runtime/physics/PhysicsTypes.h"

#include "runtime/assets/ResourceStore.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/SoftBody.h"

namespace kest {
namespace {

void RegisterPhysics(FieldRegistry& r) {
    r.AddComponentType<BoxCollider>("BoxCollider")
        .Field("isTrigger", &BoxCollider::isTrigger)
        .Field("center", &BoxCollider::center)
        .Field("size", &BoxCollider::size);
    r.AddComponentType<SphereCollider>("SphereCollider")
        .Field("isTrigger", &SphereCollider::isTrigger)
        .Field("center", &SphereCollider::center)
        .Field("radius", &SphereCollider::radius);
    r.AddComponentType<CapsuleCollider>("CapsuleCollider")
        .Field("isTrigger", &CapsuleCollider::isTrigger)
        .Field("center", &CapsuleCollider::center)
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
    r.AddComponentType<MeshCollider>("MeshCollider")
        .Field("isTrigger", &MeshCollider::isTrigger)
        .Field("vertices", &MeshCollider::vertices)
        .Field("uvs", &MeshCollider::uvs)
        .Field("triangles", &MeshCollider::triangles);
    r.AddComponentType<Rigidbody>("Rigidbody")
        .Field("mass", &Rigidbody::mass)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag);
    r.AddComponentType<SoftBody>("SoftBody")
        .Field("nodeCount", &SoftBody::nodeCount)
        .Field("radii", &SoftBody::radii)
        .Field("totalMass", &SoftBody::totalMass)
        .Field("pressure", &SoftBody::pressure)
        .Field("poseMatching", &SoftBody::poseMatching)
        .Field("damping", &SoftBody::damping)
        .Field("stiffness", &SoftBody::stiffness)
        .Field("friction", &SoftBody::friction)
        .Field("iterations", &SoftBody::iterations)
        .Check([](const nlohmann::json& f, DecodeContext& ctx) {
            // Shares of a step are 0..1; a blob's mass and pressure stay within what the solver can step.
            for (const char* share : {"poseMatching", "damping", "stiffness", "friction"})
                RequireNumbersIn(f, ctx, share, 0, 1);
            RequireNumbersIn(f, ctx, "totalMass", 0.001, 1e6);
            RequireNumbersIn(f, ctx, "pressure", 0, 1e6);
            RequireNumbersIn(f, ctx, "radii", 0.001, 1000);
        });
}

}  // namespace

// Entry point for other code; the list itself stays private to this file.
void RegisterPhysicsTypes(ResourceStore& store) { RegisterPhysics(store.Registry()); }

}  // namespace kest
