// PhysicsWorld: the runtime's physics layer, a frame system over one Bullet soft-rigid world that
// holds the colliders, rigid bodies and soft bodies of the loaded scenes (the active scene and the
// kept-alive one). A Runtime gets it with rt.AddSystem(std::make_unique<PhysicsWorld>()); components
// reach it through PhysicsWorld::Current().
//
// Order inside each fixed step (the runtime calls PhysicsStep after the components' FixedUpdate, at
// the fixed 0.02 s of game time, never while the time scale is 0):
//   1. sync: build Bullet objects for new or changed components, push moved static colliders and
//      kinematic bodies, teleport bodies whose objects were moved by code, apply pending forces; a
//      soft body whose object is being destroyed leaves the Bullet world here;
//   1b. new blobs get their collision trees (copied from the ones kept for their shape and place);
//   2. one Bullet step of exactly the fixed delta (no interpolation, no sub-steps: reproducible);
//   3. write dynamic bodies' poses and soft bodies' centres back into their objects' Transforms;
//   4. trigger contacts: overlaps that began or ended in this step are handed to every enabled
//      component of both objects through Runtime::DispatchTriggerEnter/Exit, after the Bullet step
//      has returned. Callbacks may create, disable or destroy anything.
// Queries (ray casts, sphere sweeps) may be made at any time; they first sync, so they see colliders
// added or moved since the last step. Colliders of objects being destroyed are never reported.
// SceneUnloading drops every body of the scene before its objects are destroyed.
// Main thread only; not reentrant from inside Bullet (nothing of ours runs inside a Bullet step).
// Memory: the first world installs Bullet's block pool (BulletMemory.h); each world keeps the hulls of
// the blobs it built, by shape and place, so a blob respawned where one was built before skips its
// hull (the same blob, built faster), and the collision trees of the first blob stepped there, which
// later blobs there get as copies instead of Bullet building them in their first step. Queries and the trigger pass reuse their buffers.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <memory>
#include <span>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/core/Runtime.h"
#include "runtime/physics/PhysicsTypes.h"

class btCollisionObject;
class btSoftRigidDynamicsWorld;

namespace kest {

class Collider;
class Rigidbody;
class SoftBody;
namespace detail {
struct WorldBullet;
struct ColliderBullet;
}

class PhysicsWorld final : public FrameSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The current runtime's physics world, or nullptr (logged once per call site's misuse) when the
    // runtime has none.
    static PhysicsWorld* Current();

    // ---- settings ------------------------------------------------------------------------------
    void SetGravity(Vec3 value);  // on the rigid world and on the soft-body world info
    // The collision matrix: whether colliders of two layers touch (and meet as triggers). All pairs
    // collide by default. Queries are not affected; they take a layer mask.
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool LayersCollide(int layerA, int layerB) const;

    // ---- queries -------------------------------------------------------------------------------
    // Every collider the ray meets within maxDistance, one hit per collider (its nearest), sorted by
    // distance. A ray that starts inside a convex collider does not hit it. Soft bodies are not hit.
    std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance = Unlimited,
                                       uint32_t layerMask = AllLayers,
                                       QueryTriggers triggers = QueryTriggers::Collide);
    // The same hits written into the caller's vector (cleared first), whose capacity is kept from call
    // to call: a caller that casts every frame reuses one vector and allocates nothing.
    void RaycastAll(Vec3 origin, Vec3 direction, std::vector<RaycastHit>& hits, float maxDistance = Unlimited,
                    uint32_t layerMask = AllLayers, QueryTriggers triggers = QueryTriggers::Collide);
    // The nearest hit only; false when nothing was hit (then `hit` is left as it was).
    bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = Unlimited,
                 uint32_t layerMask = AllLayers, QueryTriggers triggers = QueryTriggers::Collide);
    // A sphere of `radius` swept from `origin` along `direction` for `maxDistance`: writes the nearest
    // hits, one per collider, sorted by distance, into `results` and answers how many it wrote.
    // Colliders the sphere already overlaps at the start are left to Bullet's sweep, which may miss
    // them. Soft bodies are not hit.
    int SphereCast(Vec3 origin, float radius, Vec3 direction, std::span<RaycastHit> results,
                   float maxDistance = Unlimited, uint32_t layerMask = AllLayers,
                   QueryTriggers triggers = QueryTriggers::Collide);

    // ---- stepping ------------------------------------------------------------------------------
    void PhysicsStep(float fixedDelta) override;
    void SceneUnloading(Scene& scene) override;
    // Steps taken so far.
    int64_t StepCount() const { return stepCount; }
    // Wall-clock seconds spent inside PhysicsStep so far (sync, Bullet, write-back, triggers with
    // their callbacks), so a benchmark can tell a frame's physics from the rest of its work.
    double StepSeconds() const { return stepSeconds; }
    // Soft bodies built from the cache of blob shapes rather than by a new convex hull (for tests
    // and benchmarks).
    int64_t BlobsBuiltFromCache() const;
    // Blobs whose collision trees were copied from a kept set rather than built in their first step.
    int64_t BlobTreesCopied() const;
    // Pairs currently overlapping with at least one trigger (for tests and tools).
    size_t TriggerPairCount() const { return triggerPairs.size(); }

    // ---- for the components --------------------------------------------------------------------
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void Register(Rigidbody& body);
    void Unregister(Rigidbody& body);
    // Builds what is pending and pushes moved objects (done by every step and query).
    void Sync();
    // Builds one soft body at once if it can be (so that impulses and reads work before a step).
    bool EnsureBuilt(SoftBody& soft);
    bool EnsureBuilt(Rigidbody& body);

    // The Bullet world, for tests and the benchmark only.
    btSoftRigidDynamicsWorld& BulletWorld();

private:
    struct PairKey {
        uint64_t a, b;
        friend auto operator<=>(const PairKey&, const PairKey&) = default;
    };
    struct PairRefs {
        Ref<Collider> a, b;
    };
    // Pairs by key, sorted, one entry per pair; vectors rather than a map so a step's trigger pass
    // reuses its storage.
    using PairList = std::vector<std::pair<PairKey, PairRefs>>;
    struct TriggerEvent {
        PairRefs pair;
        bool enter;
    };

    void SyncCollider(Collider& c);
    void SyncRigidbody(Rigidbody& rb);
    void UpdateRigidbodyForces(Rigidbody& rb);
    void SyncSoftBody(SoftBody& soft);
    void RemoveFromBullet(Collider& c);
    void RemoveFromBullet(Rigidbody& rb);
    void LinkBodies();
    void WriteBack();
    void PrepareNewBlobs();
    void UpdateTriggers();
    void CollectSoftInTriggers(PairList& now);
    void DeliverTriggerEvents(const std::vector<TriggerEvent>& events);
    void DropPairsOf(const Collider& c);
    bool Reportable(const Collider& c) const;
    void QueryRay(Vec3 origin, Vec3 dir, float maxDistance, uint32_t mask, QueryTriggers triggers,
                  std::vector<RaycastHit>& out);

    std::unique_ptr<detail::WorldBullet> bt;
    Vec3 gravity{0, -9.81f, 0};
    std::array<uint32_t, LayerCount> matrix;
    bool matrixChanged = false;
    std::vector<Collider*> colliders;   // registered; each unregisters before it is destroyed
    std::vector<Rigidbody*> bodies;     // likewise
    bool linksDirty = true;
    int64_t stepCount = 0;
    double stepSeconds = 0;
    PairList triggerPairs;
    // Reused by UpdateTriggers: the pairs found in this step, the events to deliver, the receivers of
    // one event (the last two are taken out while game code runs, so a nested step gets its own).
    PairList triggerNow;
    std::vector<TriggerEvent> triggerEvents;
    std::vector<Ref<Component>> triggerReceivers;
    // Reused by the ray queries, so that a query allocates nothing once they have grown.
    std::vector<const btCollisionObject*> rayCandidates;
    std::vector<RaycastHit> rayHits;
};

}  // namespace kest
