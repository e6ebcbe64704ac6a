// The world itself: Bullet's objects, settings, registration of the components, and the step.
// Shapes, sync, triggers and queries live in PhysicsShapes.cpp, PhysicsSync.cpp, PhysicsTriggers.cpp
// and PhysicsQueries.cpp.
#include "runtime/physics/PhysicsWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "runtime/core/Log.h"
#include "runtime/core/Scene.h"
#include "runtime/core/SceneObject.h"
#include "runtime/physics/BulletMemory.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsInternal.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/SoftBody.h"

namespace kest {

using detail::ColliderBullet;
using detail::ColliderOf;
using detail::FromBt;
using detail::ToBt;

namespace detail {

namespace {

// True when `o` is `root` or lies below it.
bool IsSelfOrBelow(const SceneObject& o, const SceneObject& root) {
    // Climbs the parents from o and stops at the first match, so the cost grows with the depth of
    // o and not with the size of the tree.
    for (const Transform* t = &o.GetTransform(); t; t = t->Parent())
        if (t == &root.GetTransform()) return true;
    return false;
}

}  // namespace

// True for an object with itself, its ancestors and its descendants, but not for siblings: with
// children A and B under R, the pairs R-A and R-B match while A-B does not.
bool SameLine(const SceneObject& a, const SceneObject& b) { return IsSelfOrBelow(a, b) || IsSelfOrBelow(b, a); }

// Bullet asks this when two broadphase boxes begin to overlap, and the answer holds as long as the
// pair does. It reads the layer and trigger state stored in ColliderBullet at sync, so a change of
// settings needs the objects taken out and added again.
bool OverlapFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const Collider* a = ColliderOf(o0);
    const Collider* b = ColliderOf(o1);
    if (!a || !b || a == b) return false;  // a rigid body without a collider touches nothing
    const ColliderBullet& ba = a->Internal();
    const ColliderBullet& bb = b->Internal();
    // One row is enough, because SetLayerCollision writes both rows and keeps the matrix
    // symmetric.
    if (!((*matrix)[static_cast<size_t>(ba.layer)] & LayerBit(bb.layer))) return false;
    // Parts of one object tree never touch: a blob's own brush collider sits inside it.
    if (SameLine(a->GetSceneObject(), b->GetSceneObject())) return false;
    const bool softA = a->GetKind() == Collider::Kind::Soft, softB = b->GetKind() == Collider::Kind::Soft;
    // Soft bodies meet triggers through their centre of mass (see UpdateTriggers); Bullet would
    // otherwise push them off the trigger volume.
    if (softA || softB) return !(softA ? bb.trigger : ba.trigger);
    const bool trigger = ba.trigger || bb.trigger;
    // Two solid objects need at least one that is dynamic, as neither of the others would react to
    // a contact.
    if (!trigger) return !o0->isStaticOrKinematicObject() || !o1->isStaticOrKinematicObject();
    // With a trigger involved, even two static objects form a pair so that the overlap can be
    // reported; two meshes do not.
    return !(a->GetKind() == Collider::Kind::Mesh && b->GetKind() == Collider::Kind::Mesh);
}

}  // namespace detail

// ---- construction ---------------------------------------------------------------------------------

// Bullet's memory pool is in place before the world makes its first Bullet object.
static std::unique_ptr<detail::WorldBullet> MakeWorldBullet() {
    detail::InstallBulletMemory();
    return std::make_unique<detail::WorldBullet>();
}

PhysicsWorld::PhysicsWorld() : bt(MakeWorldBullet()) {
    matrix.fill(AllLayers);
    // The filter holds a pointer to the member, so later changes to the matrix are seen without
    // setting it again.
    bt->filter.matrix = &matrix;
    bt->world.getPairCache()->setOverlapFilterCallback(&bt->filter);
    // Pushes the member's initial value into Bullet, which starts with a gravity of its own.
    SetGravity(gravity);
}

PhysicsWorld::~PhysicsWorld() {
    // Loops over a copy because Unregister erases from the list being walked.
    for (Collider* c : std::vector<Collider*>(colliders)) Unregister(*c);
    for (Rigidbody* b : std::vector<Rigidbody*>(bodies)) Unregister(*b);
}

// Logs and returns null when there is no Runtime or it has no physics world, so callers must check
// the result.
PhysicsWorld* PhysicsWorld::Current() {
    if (!Runtime::HasCurrent()) {
        Log::Error("The physics layer needs a Runtime; none exists");
        return nullptr;
    }
    PhysicsWorld* w = Runtime::Current().GetSystem<PhysicsWorld>();
    if (!w) Log::Error("This Runtime has no PhysicsWorld; add one with rt.AddSystem(std::make_unique<kest::PhysicsWorld>())");
    return w;
}

btSoftRigidDynamicsWorld& PhysicsWorld::BulletWorld() { return bt->world; }

int64_t PhysicsWorld::BlobsBuiltFromCache() const { return bt->blobsFromCache; }
int64_t PhysicsWorld::BlobTreesCopied() const { return bt->blobTreesCopied; }

void PhysicsWorld::SetGravity(Vec3 value) {
    gravity = value;
    bt->world.setGravity(ToBt(value));
    // Soft bodies read gravity from this separate record, so setting the world's alone would leave
    // blobs falling at the old rate.
    bt->world.getWorldInfo().m_gravity = ToBt(value);
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    if (layerA < 0 || layerA >= LayerCount || layerB < 0 || layerB >= LayerCount) {
        Log::Error(Str("SetLayerCollision: layers are 0 to 31 (got ", layerA, " and ", layerB, ")"));
        return;
    }
    const auto a = static_cast<size_t>(layerA), b = static_cast<size_t>(layerB);
    // Row a alone shows whether anything changed, since the two rows mirror each other. For layers
    // 2 and 5, row 2 changes bit 5 and row 5 changes bit 2.
    const uint32_t before = matrix[a];
    if (collide) {
        matrix[a] |= LayerBit(layerB);
        matrix[b] |= LayerBit(layerA);
    } else {
        matrix[a] &= ~LayerBit(layerB);
        matrix[b] &= ~LayerBit(layerA);
    }
    // Existing pairs were decided by the old matrix. The next Sync takes everything out and in
    // again, which a call that changes nothing avoids.
    if (matrix[a] != before) matrixChanged = true;
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
    // An out-of-range layerB needs no check, as LayerBit gives 0 for it and the result is false.
    if (layerA < 0 || layerA >= LayerCount) return false;
    return (matrix[static_cast<size_t>(layerA)] & LayerBit(layerB)) != 0;
}

// ---- registration ---------------------------------------------------------------------------------

void PhysicsWorld::Register(Collider& c) {
    if (c.world == this) return;
    // A collider belongs to one world at a time, so the old one lets go first.
    if (c.world) c.world->Unregister(c);
    c.world = this;
    colliders.push_back(&c);
    // Linking waits for the next Sync, so components can be registered in any order.
    linksDirty = true;
}

void PhysicsWorld::Unregister(Collider& c) {
    if (c.world != this) return;
    // Runs while the link to the body still stands, because a collider carried by a body leaves
    // Bullet through that body.
    RemoveFromBullet(c);
    if (Rigidbody* rb = c.bullet->body) {
        RemoveFromBullet(*rb);
        // Both ends of the link are cleared. The body stays registered, and the next Sync gives it
        // another collider or an empty shape.
        rb->bullet->collider = nullptr;
        c.bullet->body = nullptr;
    }
    // Forgetting the pairs means that no exit call follows for a collider that leaves the world.
    DropPairsOf(c);
    std::erase(colliders, &c);
    c.world = nullptr;
    linksDirty = true;
}

void PhysicsWorld::Register(Rigidbody& rb) {
    if (rb.world == this) return;
    if (rb.world) rb.world->Unregister(rb);
    rb.world = this;
    bodies.push_back(&rb);
    linksDirty = true;
}

void PhysicsWorld::Unregister(Rigidbody& rb) {
    if (rb.world != this) return;
    RemoveFromBullet(rb);
    // The collider stays registered and becomes a static object at the next Sync.
    if (Collider* c = rb.bullet->collider) c->bullet->body = nullptr;
    rb.bullet->collider = nullptr;
    std::erase(bodies, &rb);
    rb.world = nullptr;
    linksDirty = true;
}

void PhysicsWorld::RemoveFromBullet(Collider& c) {
    ColliderBullet& b = *c.bullet;
    // inWorld names the one Bullet object that currently stands for the collider: its blob, its
    // static object or its body. Comparing against it keeps an object that was built but not added
    // from being removed.
    if (b.soft && b.inWorld == b.soft.get()) bt->world.removeSoftBody(b.soft.get());
    if (b.staticObject && b.inWorld == b.staticObject.get()) bt->world.removeCollisionObject(b.staticObject.get());
    if (b.body && b.inWorld) RemoveFromBullet(*b.body);
    b.inWorld = nullptr;
}

void PhysicsWorld::RemoveFromBullet(Rigidbody& rb) {
    detail::RigidBullet& r = *rb.bullet;
    // The flag makes repeated calls harmless. The btRigidBody is kept, so SyncRigidbody can add it
    // again.
    if (r.body && r.inWorld) bt->world.removeRigidBody(r.body.get());
    r.inWorld = false;
    // Keeps the collider from claiming a place in the world that its body has just given up.
    if (r.collider) r.collider->bullet->inWorld = nullptr;
}

void PhysicsWorld::DropPairsOf(const Collider& c) {
    const uint64_t id = c.InstanceId();
    std::erase_if(triggerPairs, [id](const auto& p) { return p.first.a == id || p.first.b == id; });
}

// Trigger code asks this again before each callback, since an earlier one may have disabled or
// destroyed either side.
bool PhysicsWorld::Reportable(const Collider& c) const {
    return c.world == this && !c.IsBeingDestroyed() && !c.GetSceneObject().IsBeingDestroyed();
}

// Takes out what belongs to the scene and leaves the rest registered, looping over copies as the
// destructor does.
void PhysicsWorld::SceneUnloading(Scene& scene) {
    for (Collider* c : std::vector<Collider*>(colliders))
        if (c->GetSceneObject().GetScene() == &scene) Unregister(*c);
    for (Rigidbody* b : std::vector<Rigidbody*>(bodies))
        if (b->GetSceneObject().GetScene() == &scene) Unregister(*b);
}

// ---- the step -------------------------------------------------------------------------------------

// Right before the step, so nothing moves a new blob between its trees being made and the step.
void PhysicsWorld::PrepareNewBlobs() {
    if (bt->treesPending == 0) return;
    bt->treesPending = 0;
    for (Collider* c : colliders) {
        if (c->GetKind() != Collider::Kind::Soft) continue;
        detail::ColliderBullet& b = c->Internal();
        if (!b.treesPending) continue;
        // Cleared even when the blob is not in the world, in keeping with the count that was reset
        // above.
        b.treesPending = false;
        if (b.soft && b.inWorld == b.soft.get()) detail::PrepareBlobTrees(*bt, *b.soft, b.treesKey);
    }
}

// The order matters: Sync brings in what code changed, the step moves it, and WriteBack updates
// the Transforms before UpdateTriggers runs game code, so callbacks see the positions of this
// step.
void PhysicsWorld::PhysicsStep(float fixedDelta) {
    // Also turns away NaN, which a plain test for zero or less would let through.
    if (!(fixedDelta > 0)) return;
    const auto started = std::chrono::steady_clock::now();
    Sync();
    PrepareNewBlobs();
    // No sub-steps and no interpolation: one Bullet step of exactly the fixed delta.
    bt->world.stepSimulation(fixedDelta, 0, fixedDelta);
    ++stepCount;
    WriteBack();
    UpdateTriggers();
    // Adds up real time over the steps, including what the trigger callbacks spend.
    stepSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

}  // namespace kest
