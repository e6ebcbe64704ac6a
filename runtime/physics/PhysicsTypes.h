// Plain records and constants of the physics layer: layer masks, the trigger choice of queries, the
// force modes of rigid bodies and the hit record that ray casts and sphere sweeps answer; and the
// physics layer's registration list (RegisterPhysicsTypes: the field layout of colliders, rigid and
// soft bodies), called by the Engine's registration of the runtime types once per resource store.
// Hits hold a Ref to the collider, so a hit kept past the frame reads none once its collider's
// object is destroyed. Nothing here touches Bullet.
#pragma once

#include <cstdint>
#include <limits>

#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/physics/Collider.h"

namespace kest {

constexpr int LayerCount = 32;
constexpr uint32_t AllLayers = 0xffffffffu;
constexpr uint32_t LayerBit(int layer) { return layer >= 0 && layer < LayerCount ? 1u << layer : 0u; }
constexpr float Unlimited = std::numeric_limits<float>::infinity();

// Whether a query reports trigger colliders.
enum class QueryTriggers { Collide, Ignore };

// How Rigidbody::AddForce reads its vector.
enum class ForceMode {
    Force,           // newtons, applied over the next physics step
    Acceleration,    // metres per second squared over the next step, whatever the mass
    Impulse,         // newton seconds: velocity changes by vector / mass at once
    VelocityChange,  // metres per second: velocity changes by the vector at once, whatever the mass
};

struct RaycastHit {
    Ref<Collider> collider;
    int layer = 0;               // the collider's object's layer at the time of the query
    Vec3 point{0};               // world position of the hit
    Vec3 normal{0};              // unit surface normal at the hit, facing the query
    float distance = 0;          // from the query's origin along its direction
    Vec2 textureCoord{0};        // mesh colliders: interpolated from the hit triangle; else (0, 0)
    int triangleIndex = -1;      // mesh colliders: index of the hit triangle; else -1

    Collider* GetCollider() const { return collider.Get(); }
};

class ResourceStore;
void RegisterPhysicsTypes(ResourceStore& store);

}  // namespace kest
