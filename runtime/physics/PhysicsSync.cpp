// Sync: builds Bullet objects for new or changed components, pushes moved objects to Bullet before a
// step or query, and writes dynamic bodies and soft bodies back into their Transforms after a step.
#include <algorithm>
#include <string>

#include "runtime/core/Log.h"
#include "runtime/core/Scene.h"
#include "runtime/core/SceneObject.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsInternal.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/SoftBody.h"

namespace kest {

using detail::ColliderBullet;
using detail::ColliderOf;
using detail::FromBt;
using detail::ToBt;
using detail::ColliderFrame;
using detail::KindName;
using detail::MakeKey;
using detail::Problem;

namespace {

// Set on the shape of each newly built soft body in SyncSoftBody.
constexpr float SoftMargin = 0.05f;  // thinner lets resting nodes sink into triangle meshes

}  // namespace

// ---- sync -----------------------------------------------------------------------------------------

void PhysicsWorld::LinkBodies() {
    // Links each body to the first collider among its object's components that is registered in
    // this world and is not soft. Further colliders on the object get no body, so SyncCollider
    // keeps them as static objects.
    linksDirty = false;
    for (Rigidbody* rb : bodies) {
        Collider* chosen = nullptr;
        for (Collider* c : rb->GetSceneObject().GetComponents<Collider>())
            if (c->world == this && c->GetKind() != Collider::Kind::Soft) {
                chosen = c;
                break;
            }
        detail::RigidBullet& r = *rb->bullet;
        // An unchanged link is left alone, so the body stays in Bullet undisturbed.
        if (r.collider == chosen) continue;
        // Must run while r.collider still names the old collider, because it also clears that
        // collider's inWorld.
        RemoveFromBullet(*rb);
        // Without a body the old collider falls through to the static path of SyncCollider later
        // in the same Sync.
        if (r.collider) r.collider->bullet->body = nullptr;
        r.collider = chosen;
        if (chosen) {
            ColliderBullet& cb = *chosen->bullet;
            // The collider may have stood in the world as a static object until now. That object
            // has to go, or the shape would be present twice once the body carries it.
            if (cb.staticObject && cb.inWorld == cb.staticObject.get()) bt->world.removeCollisionObject(cb.staticObject.get());
            cb.inWorld = nullptr;
            cb.body = rb;
        }
    }
}

// Colliders come before bodies because SyncRigidbody reads the shape and shapeVersion that
// SyncCollider has just brought up to date, and links come before both because they decide which
// of the two puts a collider into Bullet. What gets removed here is added again by the same pass.
void PhysicsWorld::Sync() {
    if (matrixChanged) {
        // Pairs are decided when they form: take everything out so they are decided again.
        matrixChanged = false;
        for (Collider* c : colliders) RemoveFromBullet(*c);
        // Catches the bodies that have no collider, which the loop above does not reach.
        for (Rigidbody* rb : bodies) RemoveFromBullet(*rb);
    }
    if (linksDirty) LinkBodies();
    for (Collider* c : colliders) SyncCollider(*c);
    for (Rigidbody* rb : bodies) SyncRigidbody(*rb);
}

void PhysicsWorld::SyncCollider(Collider& c) {
    if (c.GetKind() == Collider::Kind::Soft) {
        SyncSoftBody(static_cast<SoftBody&>(c));
        return;
    }
    ColliderBullet& b = *c.bullet;
    Transform& t = c.GetTransform();
    const Vec3 scale = glm::abs(t.LossyScale());
    const detail::ShapeKey key = MakeKey(c, scale);
    if (!b.built || key != b.builtKey) {
        if (b.invalid && key == b.invalidKey) return;
        RemoveFromBullet(c);
        b.built = false;
        if (const std::string problem = Problem(c); !problem.empty()) {
            Log::Error(Str(KindName(c.GetKind()), " on '", c.GetSceneObject().Name(), "': ", problem,
                           "; it is left out of the physics world"));
            b.invalid = true;
            b.invalidKey = key;
            b.shape.reset();
            b.meshArray.reset();
            return;
        }
        BuildShape(c, scale, b);
        b.built = true;
        b.invalid = false;
        b.builtKey = key;
        ++b.shapeVersion;
    }
    if (b.body) return;  // the rigid body carries the shape

    const int layer = c.GetSceneObject().Layer();
    if (b.inWorld && (layer != b.layer || c.isTrigger != b.trigger)) RemoveFromBullet(c);
    // Not moved since the last sync: nothing to push (most colliders of a level never move).
    if (b.inWorld && t.WorldVersion() == b.syncedVersion) return;
    const Vec3 position = t.Position();
    const Quat rotation = t.Rotation();
    b.syncedVersion = t.WorldVersion();
    if (!b.staticObject) {
        b.staticObject = std::make_unique<btCollisionObject>();
        b.staticObject->setUserPointer(&c);
    }
    btCollisionObject& o = *b.staticObject;
    if (!b.inWorld) {
        b.layer = layer;
        b.trigger = c.isTrigger;
        o.setCollisionShape(b.shape.get());
        o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | (c.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        o.setWorldTransform(ColliderFrame(position, rotation, b.offset));
        b.lastPosition = position;
        b.lastRotation = rotation;
        bt->world.addCollisionObject(&o);
        b.inWorld = &o;
        return;
    }
    if (position != b.lastPosition || rotation != b.lastRotation) {
        o.setWorldTransform(ColliderFrame(position, rotation, b.offset));
        bt->world.updateSingleAabb(&o);
        b.lastPosition = position;
        b.lastRotation = rotation;
    }
}

void PhysicsWorld::SyncRigidbody(Rigidbody& rb) {
    detail::RigidBullet& r = *rb.bullet;
    Transform& t = rb.GetTransform();
    if (!(rb.mass > 0)) {
        if (!r.invalid || r.invalidMass != rb.mass)
            Log::Error(Str("Rigidbody on '", rb.GetSceneObject().Name(), "': mass must be above 0 (got ", rb.mass,
                           "); it is left out of the physics world"));
        r.invalid = true;
        r.invalidMass = rb.mass;
        RemoveFromBullet(rb);
        return;
    }
    r.invalid = false;
    Collider* c = r.collider;
    ColliderBullet* cb = c ? c->bullet.get() : nullptr;
    btCollisionShape* shape = cb && cb->built ? cb->shape.get() : nullptr;
    const bool mesh = c && c->GetKind() == Collider::Kind::Mesh;
    if (mesh && !rb.isKinematic && !r.warnedMesh) {
        Log::Warning(Str("Rigidbody on '", rb.GetSceneObject().Name(), "': a mesh collider cannot be simulated; it moves as kinematic"));
        r.warnedMesh = true;
    }
    const bool kinematic = rb.isKinematic || mesh;
    const uint64_t shapeVersion = shape ? cb->shapeVersion : 0;
    const int layer = rb.GetSceneObject().Layer();
    const bool trigger = c && c->isTrigger;
    const bool rebuild = !r.body || !r.inWorld || r.colliderShapeVersion != shapeVersion || r.builtKinematic != kinematic ||
                         r.builtMass != rb.mass || r.builtGravity != rb.useGravity ||
                         (cb && (cb->layer != layer || cb->trigger != trigger));
    if (!rebuild && t.WorldVersion() == r.syncedVersion) {
        UpdateRigidbodyForces(rb);
        return;
    }
    const Vec3 position = t.Position();
    const Quat rotation = t.Rotation();
    r.syncedVersion = t.WorldVersion();
    if (rebuild) {
        RemoveFromBullet(rb);
        btCollisionShape* use = shape;
        if (!use) {
            if (!r.emptyShape) r.emptyShape = std::make_unique<btEmptyShape>();
            use = r.emptyShape.get();
        }
        btVector3 inertia(0, 0, 0);
        if (!kinematic) {
            if (shape) shape->calculateLocalInertia(rb.mass, inertia);
            else inertia = btVector3(1, 1, 1) * (0.1f * rb.mass);  // a solid ball of radius 0.5
        }
        const btScalar mass = kinematic ? 0 : rb.mass;
        if (!r.body) {
            r.body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, use, inertia));
        } else {
            r.body->setCollisionShape(use);
            r.body->setMassProps(mass, inertia);
            r.body->updateInertiaTensor();
        }
        btRigidBody& body = *r.body;
        int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                                 btCollisionObject::CF_NO_CONTACT_RESPONSE);
        if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        if (!shape || trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        body.setCollisionFlags(flags);
        // Bodies never sleep: a sleeping body would miss teleports and trigger volumes.
        body.forceActivationState(DISABLE_DEACTIVATION);
        body.setFlags(rb.useGravity ? 0 : BT_DISABLE_WORLD_GRAVITY);
        if (!rb.useGravity) body.setGravity(btVector3(0, 0, 0));
        r.offset = cb && shape ? cb->offset : Vec3(0);
        const btTransform frame = ColliderFrame(position, rotation, r.offset);
        body.setWorldTransform(frame);
        body.setInterpolationWorldTransform(frame);
        body.setUserPointer(shape ? c : nullptr);
        bt->world.addRigidBody(&body);
        r.inWorld = true;
        if (cb) {
            cb->layer = layer;
            cb->trigger = trigger;
            cb->inWorld = &body;
        }
        r.colliderShapeVersion = shapeVersion;
        r.builtKinematic = kinematic;
        r.builtMass = rb.mass;
        r.builtGravity = rb.useGravity;
        r.lastPosition = position;
        r.lastRotation = rotation;
        if (rb.hasPendingVelocity) body.setLinearVelocity(ToBt(rb.pendingVelocity));
        if (rb.hasPendingAngularVelocity) body.setAngularVelocity(ToBt(rb.pendingAngularVelocity));
        if (!kinematic) body.setLinearVelocity(body.getLinearVelocity() + ToBt(rb.pendingVelocityChange));
        rb.hasPendingVelocity = rb.hasPendingAngularVelocity = false;
        rb.pendingVelocityChange = Vec3(0);
    } else if (position != r.lastPosition || rotation != r.lastRotation) {
        // Moved by code since the last step: a kinematic body follows, a dynamic one is teleported.
        const btTransform frame = ColliderFrame(position, rotation, r.offset);
        r.body->setWorldTransform(frame);
        if (!kinematic) r.body->setInterpolationWorldTransform(frame);
        bt->world.updateSingleAabb(r.body.get());
        r.lastPosition = position;
        r.lastRotation = rotation;
    }
    UpdateRigidbodyForces(rb);
}

void PhysicsWorld::UpdateRigidbodyForces(Rigidbody& rb) {
    detail::RigidBullet& r = *rb.bullet;
    r.body->setDamping(rb.drag, rb.angularDrag);
    if (rb.pendingForce != Vec3(0)) {
        r.body->applyCentralForce(ToBt(rb.pendingForce));
        rb.pendingForce = Vec3(0);
    }
}

void PhysicsWorld::SyncSoftBody(SoftBody& s) {
    ColliderBullet& b = *s.bullet;
    // A blob queued for destruction takes no part in the steps left before the end of the frame
    // removes it: a thrower respawns over the spot its old blob may still hold, and a blob that is
    // gone for the game must not push the new one (its triggers are not reported either).
    if (s.IsBeingDestroyed() || s.GetSceneObject().IsBeingDestroyed()) {
        if (b.inWorld) RemoveFromBullet(s);
        return;
    }
    Transform& t = s.GetTransform();
    const Vec3 scale = glm::abs(t.LossyScale());
    const detail::ShapeKey key = MakeKey(s, scale);
    const int layer = s.GetSceneObject().Layer();
    if (!b.soft || key != b.builtKey) {
        if (b.invalid && key == b.invalidKey) return;
        RemoveFromBullet(s);
        b.soft.reset();
        if (const std::string problem = Problem(s); !problem.empty()) {
            Log::Error(Str("SoftBody on '", s.GetSceneObject().Name(), "': ", problem, "; it is left out of the physics world"));
            b.invalid = true;
            b.invalidKey = key;
            return;
        }
        b.invalid = false;
        b.builtKey = key;
        ++b.shapeVersion;
        b.soft.reset(detail::BuildEllipsoid(*bt, t.Position(), s.radii * scale, s.nodeCount));
        b.treesPending = detail::MakeBlobKey(t.Position(), s.radii * scale, s.nodeCount, b.treesKey);
        if (b.treesPending) ++bt->treesPending;
        btSoftBody& sb = *b.soft;
        sb.setUserPointer(&s);
        sb.getCollisionShape()->setMargin(SoftMargin);
        sb.m_cfg.collisions = btSoftBody::fCollision::SDF_RS | btSoftBody::fCollision::VF_SS;
        // Full hardness against static and kinematic colliders too (Bullet's default there is 0.1,
        // which lets a resting blob sink into the floor).
        sb.m_cfg.kKHR = 1;
        sb.m_cfg.kCHR = 1;
        sb.setTotalMass(s.totalMass, true);
        if (s.poseMatching > 0) sb.setPose(false, true);
        b.softParams.fill(-1);
        b.restVolume = static_cast<float>(sb.getVolume());
        b.lastPosition = t.Position();
        b.layer = layer;
    }
    btSoftBody& sb = *b.soft;
    const std::array<float, 8> params{s.pressure, s.poseMatching, s.damping, s.stiffness, s.friction,
                                      static_cast<float>(s.iterations), 0, 0};
    if (params != b.softParams) {
        b.softParams = params;
        sb.m_cfg.kPR = s.pressure;
        sb.m_cfg.kMT = std::clamp(s.poseMatching, 0.0f, 1.0f);
        sb.m_cfg.kDP = std::clamp(s.damping, 0.0f, 1.0f);
        sb.m_cfg.kDF = std::clamp(s.friction, 0.0f, 1.0f);
        sb.m_cfg.piterations = std::max(1, s.iterations);
        sb.m_materials[0]->m_kLST = std::clamp(s.stiffness, 0.0f, 1.0f);
        sb.m_bUpdateRtCst = true;
        if (s.poseMatching > 0 && sb.m_pose.m_pos.size() == 0) sb.setPose(false, true);
    }
    if (b.inWorld && layer != b.layer) RemoveFromBullet(s);
    if (!b.inWorld) {
        b.layer = layer;
        bt->world.addSoftBody(&sb);
        b.inWorld = &sb;
        if (s.hasPendingVelocity) sb.setVelocity(ToBt(s.pendingVelocity));
        sb.addVelocity(ToBt(s.pendingVelocityChange));
        s.hasPendingVelocity = false;
        s.pendingVelocityChange = Vec3(0);
    }
    if (t.WorldVersion() == b.syncedVersion) return;
    const Vec3 position = t.Position();
    b.syncedVersion = t.WorldVersion();
    if (position != b.lastPosition) {
        sb.translate(ToBt(position - s.CenterOfMass()));
        b.lastPosition = position;
    }
}

// Syncs the whole world, not just this blob, so pending changes of other objects reach Bullet too.
// False means it belongs to another world or was left out.
bool PhysicsWorld::EnsureBuilt(SoftBody& soft) {
    if (soft.world != this) return false;
    Sync();
    return soft.IsBuilt();
}

// Also false after a sync that refused the body's mass.
bool PhysicsWorld::EnsureBuilt(Rigidbody& body) {
    if (body.world != this) return false;
    Sync();
    return body.bullet->inWorld;
}

void PhysicsWorld::WriteBack() {
    for (Rigidbody* rb : bodies) {
        detail::RigidBullet& r = *rb->bullet;
        if (!r.inWorld || r.builtKinematic) continue;
        const btTransform& frame = r.body->getWorldTransform();
        const Quat rotation = FromBt(frame.getRotation());
        Transform& t = rb->GetTransform();
        t.SetRotation(rotation);
        t.SetPosition(FromBt(frame.getOrigin()) - rotation * r.offset);
        // Read back what the Transform holds, so rounding is not taken for a move by code.
        r.lastPosition = t.Position();
        r.lastRotation = t.Rotation();
        r.syncedVersion = t.WorldVersion();
    }
    for (Collider* c : colliders) {
        if (c->GetKind() != Collider::Kind::Soft) continue;
        auto& s = static_cast<SoftBody&>(*c);
        if (!s.IsBuilt()) continue;
        Transform& t = s.GetTransform();
        t.SetPosition(s.CenterOfMass());
        s.bullet->lastPosition = t.Position();
        s.bullet->syncedVersion = t.WorldVersion();
    }
}
}  // namespace kest
