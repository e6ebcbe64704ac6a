#include "runtime/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/core/Log.h"
#include "runtime/core/Scene.h"
#include "runtime/core/SceneObject.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsInternal.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/SoftBody.h"

namespace kest {

using detail::ColliderBullet;
using detail::FromBt;
using detail::ToBt;
using DVec3 = glm::dvec3;

namespace {

// Broadphase reach of an unlimited ray or sweep; the exact tests still take no limit.
constexpr float RayReach = 1.0e6f;
constexpr float SweepReach = 1.0e4f;
constexpr float SoftMargin = 0.05f;  // thinner lets resting nodes sink into triangle meshes

Collider* ColliderOf(const btCollisionObject* o) { return o ? static_cast<Collider*>(o->getUserPointer()) : nullptr; }

const char* KindName(Collider::Kind kind) {
    switch (kind) {
        case Collider::Kind::Box: return "BoxCollider";
        case Collider::Kind::Sphere: return "SphereCollider";
        case Collider::Kind::Capsule: return "CapsuleCollider";
        case Collider::Kind::Mesh: return "MeshCollider";
        case Collider::Kind::Soft: return "SoftBody";
    }
    return "Collider";
}

// True when `o` is `root` or lies below it.
bool IsSelfOrBelow(const SceneObject& o, const SceneObject& root) {
    for (const Transform* t = &o.GetTransform(); t; t = t->Parent())
        if (t == &root.GetTransform()) return true;
    return false;
}

bool SameLine(const SceneObject& a, const SceneObject& b) { return IsSelfOrBelow(a, b) || IsSelfOrBelow(b, a); }

btTransform ColliderFrame(Vec3 position, Quat rotation, Vec3 offset) {
    return btTransform(ToBt(rotation), ToBt(position + rotation * offset));
}

DVec3 D(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
DVec3 D(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 F(DVec3 v) { return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}; }

// ---- exact geometry, in double precision -----------------------------------------------------

struct LocalHit {
    double t = 0;
    DVec3 normal{0};
};

// Entry of a ray (unit direction) into a sphere whose centre lies outside it; false when missed.
bool RaySphere(DVec3 o, DVec3 d, DVec3 c, double r, double maxT, LocalHit& hit) {
    const DVec3 oc = o - c;
    const double b = glm::dot(oc, d);
    const double cc = glm::dot(oc, oc) - r * r;
    if (cc < 0) return false;  // starts inside: no hit
    const double disc = b * b - cc;
    if (disc < 0) return false;
    const double t = -b - std::sqrt(disc);
    if (t < 0 || t > maxT) return false;
    hit.t = t;
    hit.normal = r > 0 ? (o + d * t - c) / r : -d;
    return true;
}

bool RayBox(DVec3 o, DVec3 d, DVec3 h, double maxT, LocalHit& hit) {
    if (std::abs(o.x) < h.x && std::abs(o.y) < h.y && std::abs(o.z) < h.z) return false;
    double tmin = -std::numeric_limits<double>::infinity(), tmax = std::numeric_limits<double>::infinity();
    int axis = -1;
    double sign = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-300) {
            if (std::abs(o[i]) > h[i]) return false;
            continue;
        }
        double t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = d[i] > 0 ? -1.0 : 1.0;
        }
        tmax = std::min(tmax, t2);
    }
    if (axis < 0 || tmin > tmax || tmin < 0 || tmin > maxT) return false;
    hit.t = tmin;
    hit.normal = DVec3(0);
    hit.normal[axis] = sign;
    return true;
}

double SegmentDistance2(DVec3 p, DVec3 a, DVec3 b) {
    const DVec3 ab = b - a;
    const double len2 = glm::dot(ab, ab);
    const double s = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    const DVec3 q = a + ab * s;
    return glm::dot(p - q, p - q);
}

bool RayCapsule(DVec3 o, DVec3 d, DVec3 p0, DVec3 p1, double r, double maxT, LocalHit& hit) {
    if (SegmentDistance2(o, p0, p1) < r * r) return false;
    bool found = false;
    LocalHit best;
    best.t = std::numeric_limits<double>::infinity();
    LocalHit h;
    if (RaySphere(o, d, p0, r, maxT, h) && h.t < best.t) best = h, found = true;
    if (RaySphere(o, d, p1, r, maxT, h) && h.t < best.t) best = h, found = true;
    const DVec3 axisVec = p1 - p0;
    const double len = glm::length(axisVec);
    if (len > 0) {
        const DVec3 a = axisVec / len;
        const DVec3 w = o - p0;
        const DVec3 dd = d - a * glm::dot(d, a);
        const DVec3 ww = w - a * glm::dot(w, a);
        const double A = glm::dot(dd, dd), B = 2 * glm::dot(dd, ww), C = glm::dot(ww, ww) - r * r;
        const double disc = B * B - 4 * A * C;
        if (A > 1e-300 && disc >= 0) {
            const double t = (-B - std::sqrt(disc)) / (2 * A);
            const double along = glm::dot(w + d * t, a);
            if (t >= 0 && t <= maxT && along >= 0 && along <= len && t < best.t) {
                best.t = t;
                best.normal = ((o + d * t) - (p0 + a * along)) / r;
                found = true;
            }
        }
    }
    if (found) hit = best;
    return found;
}

// Collects the triangles of a mesh's BVH that a ray meets, exactly.
struct MeshRayCallback : btTriangleCallback {
    DVec3 o, d;
    double maxT;
    bool countAll = false;  // parity counting for the inside test
    int crossings = 0;
    bool found = false;
    double bestT = 0;
    int bestTriangle = -1;
    DVec3 bestBary{0};
    DVec3 bestNormal{0};

    void processTriangle(btVector3* tri, int /*partId*/, int triangleIndex) override {
        const DVec3 v0 = D(tri[0]), v1 = D(tri[1]), v2 = D(tri[2]);
        const DVec3 e1 = v1 - v0, e2 = v2 - v0;
        const DVec3 p = glm::cross(d, e2);
        const double det = glm::dot(e1, p);
        const double scale = glm::length(e1) * glm::length(e2);
        if (std::abs(det) <= 1e-14 * scale) return;  // parallel to the triangle or degenerate
        const double inv = 1.0 / det;
        const DVec3 s = o - v0;
        const double u = glm::dot(s, p) * inv;
        const DVec3 q = glm::cross(s, e1);
        const double v = glm::dot(d, q) * inv;
        // Points on an edge or a corner belong to the triangle, so a ray down a shared edge still hits.
        constexpr double eps = 1e-9;
        if (u < -eps || v < -eps || u + v > 1 + eps) return;
        const double t = glm::dot(e2, q) * inv;
        if (t < 0 || t > maxT) return;
        if (countAll) {
            if (t > 0) ++crossings;
            return;
        }
        if (found && t >= bestT) return;
        found = true;
        bestT = t;
        bestTriangle = triangleIndex;
        bestBary = DVec3(1 - u - v, u, v);
        DVec3 n = glm::normalize(glm::cross(e1, e2));
        if (glm::dot(n, d) > 0) n = -n;
        bestNormal = n;
    }
};

// Hands the callback every triangle near the ray. The part of the ray inside the mesh's bounds is
// boxed with a small margin and the triangles under that box are tested exactly; Bullet's own BVH ray
// walk can drop a ray that runs exactly along a node's boundary (a floor's edges and corners).
bool MeshTriangles(btBvhTriangleMeshShape& shape, DVec3 o, DVec3 d, double reach, MeshRayCallback& cb) {
    const btVector3& lo = shape.getLocalAabbMin();
    const btVector3& hi = shape.getLocalAabbMax();
    constexpr double pad = 1e-4;
    double t0 = 0, t1 = reach;
    for (int i = 0; i < 3; ++i) {
        const double mn = lo[i] - pad, mx = hi[i] + pad;
        if (std::abs(d[i]) < 1e-300) {
            if (o[i] < mn || o[i] > mx) return false;
            continue;
        }
        double a = (mn - o[i]) / d[i], b = (mx - o[i]) / d[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    if (t0 > t1) return false;
    const DVec3 p0 = o + d * t0, p1 = o + d * t1;
    const DVec3 boxMin = glm::min(p0, p1) - pad, boxMax = glm::max(p0, p1) + pad;
    shape.processAllTriangles(&cb, ToBt(F(boxMin)), ToBt(F(boxMax)));
    return cb.found || cb.crossings > 0;
}

}  // namespace

namespace detail {

struct OverlapFilter : btOverlapFilterCallback {
    const std::array<uint32_t, LayerCount>* matrix = nullptr;

    // Decides which pairs Bullet may collide. Runs inside Bullet, so it only reads our records.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        const Collider* a = ColliderOf(o0);
        const Collider* b = ColliderOf(o1);
        if (!a || !b || a == b) return false;  // a rigid body without a collider touches nothing
        const ColliderBullet& ba = a->Internal();
        const ColliderBullet& bb = b->Internal();
        if (!((*matrix)[static_cast<size_t>(ba.layer)] & LayerBit(bb.layer))) return false;
        // Parts of one object tree never touch: a blob's own brush collider sits inside it.
        if (SameLine(a->GetSceneObject(), b->GetSceneObject())) return false;
        const bool softA = a->GetKind() == Collider::Kind::Soft, softB = b->GetKind() == Collider::Kind::Soft;
        // Soft bodies meet triggers through their centre of mass (see UpdateTriggers); Bullet would
        // otherwise push them off the trigger volume.
        if (softA || softB) return !(softA ? bb.trigger : ba.trigger);
        const bool trigger = ba.trigger || bb.trigger;
        if (!trigger) return !o0->isStaticOrKinematicObject() || !o1->isStaticOrKinematicObject();
        return !(a->GetKind() == Collider::Kind::Mesh && b->GetKind() == Collider::Kind::Mesh);
    }
};

struct WorldBullet {
    btSoftBodyRigidBodyCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    OverlapFilter filter;
};

}  // namespace detail

// ---- construction ---------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : bt(std::make_unique<detail::WorldBullet>()) {
    matrix.fill(AllLayers);
    bt->filter.matrix = &matrix;
    bt->world.getPairCache()->setOverlapFilterCallback(&bt->filter);
    SetGravity(gravity);
}

PhysicsWorld::~PhysicsWorld() {
    for (Collider* c : std::vector<Collider*>(colliders)) Unregister(*c);
    for (Rigidbody* b : std::vector<Rigidbody*>(bodies)) Unregister(*b);
}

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

void PhysicsWorld::SetGravity(Vec3 value) {
    gravity = value;
    bt->world.setGravity(ToBt(value));
    bt->world.getWorldInfo().m_gravity = ToBt(value);
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    if (layerA < 0 || layerA >= LayerCount || layerB < 0 || layerB >= LayerCount) {
        Log::Error(Str("SetLayerCollision: layers are 0 to 31 (got ", layerA, " and ", layerB, ")"));
        return;
    }
    const auto a = static_cast<size_t>(layerA), b = static_cast<size_t>(layerB);
    const uint32_t before = matrix[a];
    if (collide) {
        matrix[a] |= LayerBit(layerB);
        matrix[b] |= LayerBit(layerA);
    } else {
        matrix[a] &= ~LayerBit(layerB);
        matrix[b] &= ~LayerBit(layerA);
    }
    if (matrix[a] != before) matrixChanged = true;
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
    if (layerA < 0 || layerA >= LayerCount) return false;
    return (matrix[static_cast<size_t>(layerA)] & LayerBit(layerB)) != 0;
}

// ---- registration ---------------------------------------------------------------------------------

void PhysicsWorld::Register(Collider& c) {
    if (c.world == this) return;
    if (c.world) c.world->Unregister(c);
    c.world = this;
    colliders.push_back(&c);
    linksDirty = true;
}

void PhysicsWorld::Unregister(Collider& c) {
    if (c.world != this) return;
    RemoveFromBullet(c);
    if (Rigidbody* rb = c.bullet->body) {
        RemoveFromBullet(*rb);
        rb->bullet->collider = nullptr;
        c.bullet->body = nullptr;
    }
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
    if (Collider* c = rb.bullet->collider) c->bullet->body = nullptr;
    rb.bullet->collider = nullptr;
    std::erase(bodies, &rb);
    rb.world = nullptr;
    linksDirty = true;
}

void PhysicsWorld::RemoveFromBullet(Collider& c) {
    ColliderBullet& b = *c.bullet;
    if (b.soft && b.inWorld == b.soft.get()) bt->world.removeSoftBody(b.soft.get());
    if (b.staticObject && b.inWorld == b.staticObject.get()) bt->world.removeCollisionObject(b.staticObject.get());
    if (b.body && b.inWorld) RemoveFromBullet(*b.body);
    b.inWorld = nullptr;
}

void PhysicsWorld::RemoveFromBullet(Rigidbody& rb) {
    detail::RigidBullet& r = *rb.bullet;
    if (r.body && r.inWorld) bt->world.removeRigidBody(r.body.get());
    r.inWorld = false;
    if (r.collider) r.collider->bullet->inWorld = nullptr;
}

void PhysicsWorld::DropPairsOf(const Collider& c) {
    const uint64_t id = c.InstanceId();
    std::erase_if(triggerPairs, [id](const auto& p) { return p.first.a == id || p.first.b == id; });
}

bool PhysicsWorld::Reportable(const Collider& c) const {
    return c.world == this && !c.IsBeingDestroyed() && !c.GetSceneObject().IsBeingDestroyed();
}

void PhysicsWorld::SceneUnloading(Scene& scene) {
    for (Collider* c : std::vector<Collider*>(colliders))
        if (c->GetSceneObject().GetScene() == &scene) Unregister(*c);
    for (Rigidbody* b : std::vector<Rigidbody*>(bodies))
        if (b->GetSceneObject().GetScene() == &scene) Unregister(*b);
}

// ---- sync -----------------------------------------------------------------------------------------

void PhysicsWorld::LinkBodies() {
    linksDirty = false;
    for (Rigidbody* rb : bodies) {
        Collider* chosen = nullptr;
        for (Collider* c : rb->GetSceneObject().GetComponents<Collider>())
            if (c->world == this && c->GetKind() != Collider::Kind::Soft) {
                chosen = c;
                break;
            }
        detail::RigidBullet& r = *rb->bullet;
        if (r.collider == chosen) continue;
        RemoveFromBullet(*rb);
        if (r.collider) r.collider->bullet->body = nullptr;
        r.collider = chosen;
        if (chosen) {
            ColliderBullet& cb = *chosen->bullet;
            if (cb.staticObject && cb.inWorld == cb.staticObject.get()) bt->world.removeCollisionObject(cb.staticObject.get());
            cb.inWorld = nullptr;
            cb.body = rb;
        }
    }
}

namespace {

detail::ShapeKey MakeKey(const Collider& c, Vec3 scale) {
    detail::ShapeKey k{};
    k[0] = static_cast<float>(c.GetKind());
    k[1] = scale.x, k[2] = scale.y, k[3] = scale.z;
    switch (c.GetKind()) {
        case Collider::Kind::Box: {
            const auto& b = static_cast<const BoxCollider&>(c);
            k[4] = b.center.x, k[5] = b.center.y, k[6] = b.center.z, k[7] = b.size.x, k[8] = b.size.y, k[9] = b.size.z;
            break;
        }
        case Collider::Kind::Sphere: {
            const auto& s = static_cast<const SphereCollider&>(c);
            k[4] = s.center.x, k[5] = s.center.y, k[6] = s.center.z, k[7] = s.radius;
            break;
        }
        case Collider::Kind::Capsule: {
            const auto& s = static_cast<const CapsuleCollider&>(c);
            k[4] = s.center.x, k[5] = s.center.y, k[6] = s.center.z, k[7] = s.radius, k[8] = s.height;
            k[9] = static_cast<float>(s.direction);
            break;
        }
        case Collider::Kind::Mesh: {
            const auto& m = static_cast<const MeshCollider&>(c);
            k[4] = static_cast<float>(m.MeshVersion()), k[5] = static_cast<float>(m.vertices.size());
            k[6] = static_cast<float>(m.triangles.size()), k[7] = static_cast<float>(m.uvs.size());
            break;
        }
        case Collider::Kind::Soft: {
            const auto& s = static_cast<const SoftBody&>(c);
            k[4] = static_cast<float>(s.nodeCount), k[5] = s.radii.x, k[6] = s.radii.y, k[7] = s.radii.z;
            k[8] = s.totalMass;
            break;
        }
    }
    return k;
}

// What is wrong with a collider's fields, or empty.
std::string Problem(const Collider& c) {
    switch (c.GetKind()) {
        case Collider::Kind::Box: {
            const Vec3 s = static_cast<const BoxCollider&>(c).size;
            if (s.x < 0 || s.y < 0 || s.z < 0) return Str("size has a negative component (", s.x, ", ", s.y, ", ", s.z, ")");
            return {};
        }
        case Collider::Kind::Sphere: {
            const float r = static_cast<const SphereCollider&>(c).radius;
            if (r < 0) return Str("radius is negative (", r, ")");
            return {};
        }
        case Collider::Kind::Capsule: {
            const auto& s = static_cast<const CapsuleCollider&>(c);
            if (s.radius < 0) return Str("radius is negative (", s.radius, ")");
            if (s.height < 0) return Str("height is negative (", s.height, ")");
            if (s.direction < 0 || s.direction > 2) return Str("direction must be 0, 1 or 2 (got ", s.direction, ")");
            return {};
        }
        case Collider::Kind::Mesh: {
            const auto& m = static_cast<const MeshCollider&>(c);
            if (m.vertices.empty()) return "vertices is empty";
            if (m.triangles.empty() || m.triangles.size() % 3 != 0)
                return Str("triangles must hold three vertex indices per triangle (got ", m.triangles.size(), ")");
            if (m.triangles.size() / 3 > MeshCollider::MAX_TRIANGLES)
                return Str("has ", m.triangles.size() / 3, " triangles, more than ", MeshCollider::MAX_TRIANGLES);
            for (uint32_t i : m.triangles)
                if (i >= m.vertices.size()) return Str("triangles refers to vertex ", i, " of ", m.vertices.size());
            if (!m.uvs.empty() && m.uvs.size() != m.vertices.size())
                return Str("uvs has ", m.uvs.size(), " entries for ", m.vertices.size(), " vertices");
            return {};
        }
        case Collider::Kind::Soft: {
            const auto& s = static_cast<const SoftBody&>(c);
            if (s.nodeCount < 8) return Str("nodeCount must be at least 8 (got ", s.nodeCount, ")");
            if (!(s.totalMass > 0)) return Str("totalMass must be above 0 (got ", s.totalMass, ")");
            if (!(s.radii.x > 0 && s.radii.y > 0 && s.radii.z > 0))
                return Str("radii must be above 0 (got ", s.radii.x, ", ", s.radii.y, ", ", s.radii.z, ")");
            return {};
        }
    }
    return {};
}

void BuildShape(const Collider& c, Vec3 scale, ColliderBullet& b) {
    b.shape.reset();
    b.meshArray.reset();
    b.offset = Vec3(0);
    switch (c.GetKind()) {
        case Collider::Kind::Box: {
            const auto& box = static_cast<const BoxCollider&>(c);
            b.halfExtents = box.size * 0.5f * scale;
            b.offset = box.center * scale;
            b.shape = std::make_unique<btBoxShape>(ToBt(b.halfExtents));
            break;
        }
        case Collider::Kind::Sphere: {
            const auto& s = static_cast<const SphereCollider&>(c);
            b.radius = s.radius * std::max({scale.x, scale.y, scale.z});
            b.offset = s.center * scale;
            b.shape = std::make_unique<btSphereShape>(b.radius);
            break;
        }
        case Collider::Kind::Capsule: {
            const auto& s = static_cast<const CapsuleCollider&>(c);
            b.axis = s.direction;
            const int i1 = (b.axis + 1) % 3, i2 = (b.axis + 2) % 3;
            b.radius = s.radius * std::max(scale[i1], scale[i2]);
            b.halfSegment = std::max(0.0f, s.height * scale[b.axis] * 0.5f - b.radius);
            b.offset = s.center * scale;
            if (b.axis == 0) b.shape = std::make_unique<btCapsuleShapeX>(b.radius, 2 * b.halfSegment);
            else if (b.axis == 2) b.shape = std::make_unique<btCapsuleShapeZ>(b.radius, 2 * b.halfSegment);
            else b.shape = std::make_unique<btCapsuleShape>(b.radius, 2 * b.halfSegment);
            break;
        }
        case Collider::Kind::Mesh: {
            const auto& m = static_cast<const MeshCollider&>(c);
            b.meshVertices.clear();
            for (const Vec3& v : m.vertices) b.meshVertices.insert(b.meshVertices.end(), {v.x * scale.x, v.y * scale.y, v.z * scale.z});
            b.meshIndices.assign(m.triangles.begin(), m.triangles.end());
            b.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(b.meshIndices.size() / 3), b.meshIndices.data(), static_cast<int>(3 * sizeof(int)),
                static_cast<int>(m.vertices.size()), b.meshVertices.data(), static_cast<int>(3 * sizeof(btScalar)));
            b.shape = std::make_unique<btBvhTriangleMeshShape>(b.meshArray.get(), true);
            break;
        }
        case Collider::Kind::Soft: break;
    }
}

}  // namespace

void PhysicsWorld::Sync() {
    if (matrixChanged) {
        // Pairs are decided when they form: take everything out so they are decided again.
        matrixChanged = false;
        for (Collider* c : colliders) RemoveFromBullet(*c);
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

    const Vec3 position = t.Position();
    const Quat rotation = t.Rotation();
    const int layer = c.GetSceneObject().Layer();
    if (b.inWorld && (layer != b.layer || c.isTrigger != b.trigger)) RemoveFromBullet(c);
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
    const Vec3 position = t.Position();
    const Quat rotation = t.Rotation();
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
    r.body->setDamping(rb.drag, rb.angularDrag);
    if (rb.pendingForce != Vec3(0)) {
        r.body->applyCentralForce(ToBt(rb.pendingForce));
        rb.pendingForce = Vec3(0);
    }
}

void PhysicsWorld::SyncSoftBody(SoftBody& s) {
    ColliderBullet& b = *s.bullet;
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
        btSoftBodyWorldInfo& info = bt->world.getWorldInfo();
        // The helper adds three points to the resolution it is given.
        b.soft.reset(btSoftBodyHelpers::CreateEllipsoid(info, ToBt(t.Position()), ToBt(s.radii * scale), s.nodeCount - 3));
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
    const Vec3 position = t.Position();
    if (position != b.lastPosition) {
        sb.translate(ToBt(position - s.CenterOfMass()));
        b.lastPosition = position;
    }
}

bool PhysicsWorld::EnsureBuilt(SoftBody& soft) {
    if (soft.world != this) return false;
    Sync();
    return soft.IsBuilt();
}

bool PhysicsWorld::EnsureBuilt(Rigidbody& body) {
    if (body.world != this) return false;
    Sync();
    return body.bullet->inWorld;
}

// ---- the step -------------------------------------------------------------------------------------

void PhysicsWorld::PhysicsStep(float fixedDelta) {
    if (!(fixedDelta > 0)) return;
    Sync();
    // No sub-steps and no interpolation: one Bullet step of exactly the fixed delta.
    bt->world.stepSimulation(fixedDelta, 0, fixedDelta);
    ++stepCount;
    WriteBack();
    UpdateTriggers();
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
    }
    for (Collider* c : colliders) {
        if (c->GetKind() != Collider::Kind::Soft) continue;
        auto& s = static_cast<SoftBody&>(*c);
        if (!s.IsBuilt()) continue;
        Transform& t = s.GetTransform();
        t.SetPosition(s.CenterOfMass());
        s.bullet->lastPosition = t.Position();
    }
}

namespace {

// Whether a world point lies inside a collider's volume (used for soft bodies' centres of mass).
bool ContainsPoint(const Collider& c, const btCollisionObject& o, Vec3 point) {
    const ColliderBullet& b = c.Internal();
    const btTransform& frame = o.getWorldTransform();
    const DVec3 p = D(frame.invXform(ToBt(point)));
    switch (c.GetKind()) {
        case Collider::Kind::Box:
            return std::abs(p.x) <= b.halfExtents.x && std::abs(p.y) <= b.halfExtents.y && std::abs(p.z) <= b.halfExtents.z;
        case Collider::Kind::Sphere: return glm::dot(p, p) <= double(b.radius) * b.radius;
        case Collider::Kind::Capsule: {
            DVec3 a(0);
            a[b.axis] = b.halfSegment;
            return SegmentDistance2(p, -a, a) <= double(b.radius) * b.radius;
        }
        case Collider::Kind::Mesh: {
            // A closed mesh contains the point when a ray from it crosses the surface an odd number of times.
            auto* shape = static_cast<btBvhTriangleMeshShape*>(b.shape.get());
            MeshRayCallback cb;
            cb.o = p;
            cb.d = DVec3(0, 1, 0);
            cb.maxT = RayReach;
            cb.countAll = true;
            MeshTriangles(*shape, p, cb.d, RayReach, cb);
            return cb.crossings % 2 == 1;
        }
        case Collider::Kind::Soft: return false;
    }
    return false;
}

}  // namespace

void PhysicsWorld::CollectSoftInTriggers(std::map<PairKey, PairRefs>& now) {
    if (std::none_of(colliders.begin(), colliders.end(), [](const Collider* c) { return c->Internal().trigger; })) return;
    for (Collider* sc : colliders) {
        if (sc->GetKind() != Collider::Kind::Soft || !Reportable(*sc)) continue;
        auto& soft = static_cast<SoftBody&>(*sc);
        if (!soft.IsBuilt()) continue;
        const Vec3 com = soft.CenterOfMass();
        const btVector3 comBt = ToBt(com);
        for (Collider* tc : colliders) {
            const ColliderBullet& tb = *tc->bullet;
            if (!tb.trigger || !tb.inWorld || tc->GetKind() == Collider::Kind::Soft || !Reportable(*tc)) continue;
            if (!(matrix[static_cast<size_t>(tb.layer)] & LayerBit(soft.bullet->layer))) continue;
            if (SameLine(tc->GetSceneObject(), soft.GetSceneObject())) continue;
            // The trigger's broadphase box is a cheap first test.
            const btBroadphaseProxy* proxy = tb.inWorld->getBroadphaseHandle();
            if (!proxy || comBt.x() < proxy->m_aabbMin.x() || comBt.x() > proxy->m_aabbMax.x() || comBt.y() < proxy->m_aabbMin.y() ||
                comBt.y() > proxy->m_aabbMax.y() || comBt.z() < proxy->m_aabbMin.z() || comBt.z() > proxy->m_aabbMax.z())
                continue;
            if (!ContainsPoint(*tc, *tb.inWorld, com)) continue;
            Collider* a = sc;
            Collider* b = tc;
            if (a->InstanceId() > b->InstanceId()) std::swap(a, b);
            now[{a->InstanceId(), b->InstanceId()}] = {a, b};
        }
    }
}

void PhysicsWorld::UpdateTriggers() {
    std::map<PairKey, PairRefs> now;
    btDispatcher& dispatcher = bt->dispatcher;
    for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        Collider* a = ColliderOf(m->getBody0());
        Collider* b = ColliderOf(m->getBody1());
        if (!a || !b || !(a->bullet->trigger || b->bullet->trigger)) continue;
        if (!Reportable(*a) || !Reportable(*b)) continue;
        bool touching = false;
        for (int k = 0; k < m->getNumContacts() && !touching; ++k) touching = m->getContactPoint(k).getDistance() <= 0;
        if (!touching) continue;
        if (a->InstanceId() > b->InstanceId()) std::swap(a, b);
        now[{a->InstanceId(), b->InstanceId()}] = {a, b};
    }
    CollectSoftInTriggers(now);

    struct Event {
        PairRefs pair;
        bool enter;
    };
    std::vector<Event> events;
    for (const auto& [key, refs] : now)
        if (!triggerPairs.contains(key)) events.push_back({refs, true});
    for (const auto& [key, refs] : triggerPairs)
        if (!now.contains(key) && refs.a && refs.b && Reportable(*refs.a) && Reportable(*refs.b)) events.push_back({refs, false});
    triggerPairs = std::move(now);
    if (events.empty()) return;

    // Game code runs from here on: it may add, disable or destroy anything, so everything is read
    // again through Refs before each call.
    Runtime& rt = Runtime::Current();
    const auto deliver = [&](const Ref<Collider>& self, const Ref<Collider>& other, bool enter) {
        if (!self || !other) return;
        std::vector<Ref<Component>> receivers;
        for (const auto& comp : self->GetSceneObject().Components()) receivers.emplace_back(comp.get());
        for (const Ref<Component>& r : receivers) {
            Component* receiver = r.Get();
            Collider* o = other.Get();
            Collider* mine = self.Get();
            // A collider disabled or destroyed by an earlier callback takes part in nothing more.
            if (!receiver || !o || !mine || !Reportable(*o) || !Reportable(*mine)) continue;
            if (enter) rt.DispatchTriggerEnter(*receiver, *o);
            else rt.DispatchTriggerExit(*receiver, *o);
        }
    };
    for (const Event& e : events) {
        deliver(e.pair.a, e.pair.b, e.enter);
        deliver(e.pair.b, e.pair.a, e.enter);
    }
}

// ---- queries --------------------------------------------------------------------------------------

namespace {

bool RayMeetsBox(DVec3 o, DVec3 d, double reach, DVec3 mn, DVec3 mx) {
    constexpr double pad = 1e-4;
    double t0 = 0, t1 = reach;
    for (int i = 0; i < 3; ++i) {
        const double lo = mn[i] - pad, hi = mx[i] + pad;
        if (std::abs(d[i]) < 1e-300) {
            if (o[i] < lo || o[i] > hi) return false;
            continue;
        }
        double a = (lo - o[i]) / d[i], b = (hi - o[i]) / d[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

bool Wanted(const Collider& c, uint32_t mask, QueryTriggers triggers) {
    if (c.GetKind() == Collider::Kind::Soft) return false;
    if (!(mask & LayerBit(c.GetSceneObject().Layer()))) return false;
    return !(triggers == QueryTriggers::Ignore && c.Internal().trigger);
}

// The exact hit of a ray (unit direction) on one collider, in world space.
bool IntersectRay(const Collider& c, const btCollisionObject& o, Vec3 origin, Vec3 dir, double maxT, RaycastHit& hit) {
    const ColliderBullet& b = c.Internal();
    const btTransform& frame = o.getWorldTransform();
    const btMatrix3x3& basis = frame.getBasis();
    const DVec3 lo = D(frame.invXform(ToBt(origin)));
    const DVec3 ld = D(basis.transpose() * ToBt(dir));
    const DVec3 wo = D(origin), wd = D(dir);
    LocalHit h;
    bool found = false;
    switch (c.GetKind()) {
        case Collider::Kind::Box: found = RayBox(lo, ld, D(b.halfExtents), maxT, h); break;
        case Collider::Kind::Sphere: found = RaySphere(lo, ld, DVec3(0), b.radius, maxT, h); break;
        case Collider::Kind::Capsule: {
            DVec3 a(0);
            a[b.axis] = b.halfSegment;
            found = RayCapsule(lo, ld, -a, a, b.radius, maxT, h);
            break;
        }
        case Collider::Kind::Mesh: {
            auto* shape = static_cast<btBvhTriangleMeshShape*>(b.shape.get());
            MeshRayCallback cb;
            cb.o = lo;
            cb.d = ld;
            cb.maxT = maxT;
            if (!MeshTriangles(*shape, lo, ld, std::min(maxT, double(RayReach)), cb)) return false;
            if (!cb.found) return false;
            found = true;
            h.t = cb.bestT;
            h.normal = cb.bestNormal;
            hit.triangleIndex = cb.bestTriangle;
            const auto& m = static_cast<const MeshCollider&>(c);
            if (!m.uvs.empty()) {
                const size_t base = static_cast<size_t>(cb.bestTriangle) * 3;
                DVec3 uv(0);
                for (int k = 0; k < 3; ++k) {
                    const Vec2 t = m.uvs[m.triangles[base + static_cast<size_t>(k)]];
                    uv += DVec3(t.x, t.y, 0) * cb.bestBary[k];
                }
                hit.textureCoord = Vec2(static_cast<float>(uv.x), static_cast<float>(uv.y));
            }
            break;
        }
        case Collider::Kind::Soft: return false;
    }
    if (!found) return false;
    hit.distance = static_cast<float>(h.t);
    hit.point = F(wo + wd * h.t);
    hit.normal = glm::normalize(F(D(basis * ToBt(F(h.normal)))));
    return true;
}

void SortHits(std::vector<RaycastHit>& hits) {
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& x, const RaycastHit& y) {
        if (x.distance != y.distance) return x.distance < y.distance;
        return x.collider->InstanceId() < y.collider->InstanceId();
    });
}

}  // namespace

void PhysicsWorld::QueryRay(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask, QueryTriggers triggers,
                            std::vector<RaycastHit>& out) {
    out.clear();
    const float len = glm::length(direction);
    if (!(len > 0) || !std::isfinite(len)) {
        Log::Error("Raycast: the direction must be a non-zero vector");
        return;
    }
    if (!(maxDistance >= 0)) return;
    Sync();
    const Vec3 d = direction / len;
    // Candidates by their broadphase boxes, padded: a flat floor's box has no thickness and Bullet's
    // own ray walk drops rays along its edges. Linear in the collider count (tens in a level).
    std::vector<const btCollisionObject*> candidates;
    const double reach = std::min(double(maxDistance), double(RayReach));
    for (const Collider* c : colliders) {
        const btCollisionObject* o = c->Internal().inWorld;
        if (!o || !o->getBroadphaseHandle()) continue;
        const btBroadphaseProxy& p = *o->getBroadphaseHandle();
        if (RayMeetsBox(D(origin), D(d), reach, D(p.m_aabbMin), D(p.m_aabbMax))) candidates.push_back(o);
    }
    for (const btCollisionObject* o : candidates) {
        const Collider* c = ColliderOf(o);
        if (!c || !Wanted(*c, mask, triggers) || !Reportable(*c) || c->Internal().inWorld != o) continue;
        RaycastHit hit;
        if (!IntersectRay(*c, *o, origin, d, maxDistance, hit)) continue;
        hit.collider = const_cast<Collider*>(c);
        hit.layer = c->GetSceneObject().Layer();
        out.push_back(hit);
    }
    SortHits(out);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                                                 QueryTriggers triggers) {
    std::vector<RaycastHit> hits;
    QueryRay(origin, direction, maxDistance, layerMask, triggers, hits);
    return hits;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                           QueryTriggers triggers) {
    std::vector<RaycastHit> hits;
    QueryRay(origin, direction, maxDistance, layerMask, triggers, hits);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

namespace {

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    const PhysicsWorld* world = nullptr;
    uint32_t mask = AllLayers;
    QueryTriggers triggers = QueryTriggers::Collide;
    float reach = 0;
    std::map<const btCollisionObject*, RaycastHit> nearest;
    std::function<bool(const Collider&)> reportable;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const Collider* c = ColliderOf(o);
        return c && c->Internal().inWorld == o && Wanted(*c, mask, triggers) && reportable(*c);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const btCollisionObject* o = r.m_hitCollisionObject;
        const float distance = static_cast<float>(r.m_hitFraction) * reach;
        auto it = nearest.find(o);
        if (it == nearest.end() || distance < it->second.distance) {
            RaycastHit hit;
            hit.collider = ColliderOf(o);
            hit.layer = hit.collider->GetSceneObject().Layer();
            hit.distance = distance;
            hit.point = FromBt(r.m_hitPointLocal);
            const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            hit.normal = n.length2() > 0 ? FromBt(n.normalized()) : Vec3(0);
            if (r.m_localShapeInfo) hit.triangleIndex = r.m_localShapeInfo->m_triangleIndex;
            nearest[o] = hit;
        }
        // Keep the closest fraction at 1 so that every collider along the way is reported.
        return 1;
    }
};

}  // namespace

int PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, std::span<RaycastHit> results, float maxDistance,
                             uint32_t layerMask, QueryTriggers triggers) {
    if (results.empty()) return 0;
    if (radius < 0) {
        Log::Error(Str("SphereCast: radius is negative (", radius, ")"));
        return 0;
    }
    const float len = glm::length(direction);
    if (!(len > 0) || !std::isfinite(len)) {
        Log::Error("SphereCast: the direction must be a non-zero vector");
        return 0;
    }
    if (!(maxDistance > 0)) return 0;
    std::vector<RaycastHit> hits;
    if (radius == 0) {
        QueryRay(origin, direction, maxDistance, layerMask, triggers, hits);
    } else {
        Sync();
        const Vec3 d = direction / len;
        SweepCallback cb;
        cb.world = this;
        cb.mask = layerMask;
        cb.triggers = triggers;
        cb.reach = std::min(maxDistance, SweepReach);
        cb.reportable = [this](const Collider& c) { return Reportable(c); };
        btSphereShape sphere(radius);
        const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
        const btTransform to(btQuaternion::getIdentity(), ToBt(origin + d * cb.reach));
        bt->world.convexSweepTest(&sphere, from, to, cb, 0);
        for (auto& [o, hit] : cb.nearest) hits.push_back(hit);
        SortHits(hits);
    }
    const size_t n = std::min(hits.size(), results.size());
    std::copy_n(hits.begin(), n, results.begin());
    return static_cast<int>(n);
}

}  // namespace kest
