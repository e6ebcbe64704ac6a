// Queries: ray casts answered by the exact tests of RayGeometry on every collider whose broadphase box
// the ray meets, and sphere sweeps answered by Bullet's convex sweep.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/core/Scene.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/StableSort.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsInternal.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/SoftBody.h"
#include "runtime/physics/RayGeometry.h"

namespace kest {

using detail::ColliderBullet;
using detail::ColliderOf;
using detail::FromBt;
using detail::ToBt;
using detail::D;
using detail::DVec3;
using detail::F;
using detail::RayReach;
using detail::SweepReach;

namespace detail {

// Works in one of two modes. With countAll set it counts the triangles met in front of the origin
// and leaves the best fields alone; otherwise it keeps the nearest hit in them. MeshTriangles
// feeds it, and the ray in o and d must be in the same local frame as the triangles.
void MeshRayCallback::processTriangle(btVector3* tri, int /*partId*/, int triangleIndex) {
    ray::TriangleHit h;
    if (!ray::Triangle(o, d, D(tri[0]), D(tri[1]), D(tri[2]), maxT, h)) return;
    if (countAll) {
        // A triangle met at t = 0 passes through the origin itself and is not counted as a
        // crossing.
        if (h.t > 0) ++crossings;
        return;
    }
    // maxT is not narrowed as hits arrive, so this comparison is what keeps the nearest one. On
    // equal t, as on an edge shared by two triangles, the first one handed over stays.
    if (found && h.t >= bestT) return;
    found = true;
    bestT = h.t;
    bestTriangle = triangleIndex;
    bestBary = h.barycentric;
    bestNormal = ray::TriangleNormal(d, D(tri[0]), D(tri[1]), D(tri[2]));
}

// Hands the callback every triangle near the ray. The part of the ray inside the mesh's bounds is
// boxed with a small margin and the triangles under that box are tested exactly; Bullet's own BVH ray
// walk can drop a ray that runs exactly along a node's boundary (a floor's edges and corners).
bool MeshTriangles(btBvhTriangleMeshShape& shape, DVec3 o, DVec3 d, double reach, MeshRayCallback& cb) {
    // The margin gives the box some thickness. A ray straight down has the same x and z at both
    // ends, so without it the box would be a line; with it the box is 2e-4 wide on those axes.
    constexpr double pad = 1e-4;
    double t0 = 0, t1 = 0;
    if (!ray::ClipToBox(o, d, reach, D(shape.getLocalAabbMin()), D(shape.getLocalAabbMax()), pad, t0, t1)) return false;
    const DVec3 p0 = o + d * t0, p1 = o + d * t1;
    const DVec3 boxMin = glm::min(p0, p1) - pad, boxMax = glm::max(p0, p1) + pad;
    shape.processAllTriangles(&cb, ToBt(F(boxMin)), ToBt(F(boxMax)));
    // One answer for both modes: found is set when looking for the nearest hit, crossings when
    // counting.
    return cb.found || cb.crossings > 0;
}

}  // namespace detail

namespace {

// The filter shared by the ray and sweep queries. Soft bodies are never reported, whatever the
// mask says, and triggers drop out only when the caller asks for Ignore.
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
    // The ray is moved into the collider's frame instead of moving the shape. That frame only
    // rotates and translates, since BuildShape has already put the scale into the dimensions, so
    // the direction keeps its unit length and h.t is a world distance too. Nothing here adds
    // b.offset: the frame must already sit at the shape's centre.
    const DVec3 lo = D(frame.invXform(ToBt(origin)));
    const DVec3 ld = D(basis.transpose() * ToBt(dir));
    const DVec3 wo = D(origin), wd = D(dir);
    ray::Hit h;
    bool found = false;
    switch (c.GetKind()) {
        case Collider::Kind::Box: found = ray::Box(lo, ld, D(b.halfExtents), maxT, h); break;
        case Collider::Kind::Sphere: found = ray::Sphere(lo, ld, DVec3(0), b.radius, maxT, h); break;
        case Collider::Kind::Capsule: {
            // The segment joins the centres of the two caps. Height 2 and radius 0.5 at scale 1
            // give halfSegment 0.5, so it runs from -0.5 to 0.5 along the axis; with halfSegment 0
            // both ends meet and the capsule is a sphere.
            DVec3 a(0);
            a[b.axis] = b.halfSegment;
            found = ray::Capsule(lo, ld, -a, a, b.radius, maxT, h);
            break;
        }
        case Collider::Kind::Mesh: {
            auto* shape = static_cast<btBvhTriangleMeshShape*>(b.shape.get());
            detail::MeshRayCallback cb;
            cb.o = lo;
            cb.d = ld;
            cb.maxT = maxT;
            if (!detail::MeshTriangles(*shape, lo, ld, std::min(maxT, double(RayReach)), cb)) return false;
            if (!cb.found) return false;
            found = true;
            h.t = cb.bestT;
            h.normal = cb.bestNormal;
            hit.triangleIndex = cb.bestTriangle;
            const auto& m = static_cast<const MeshCollider&>(c);
            if (!m.uvs.empty()) {
                // Triangle 4 starts at index 12. The uvs of its three corners are blended with the
                // barycentric weights of the hit. The arrays read are the component's own, not the
                // copies in the built shape, so they must still match it; Problem demands one uv
                // per vertex whenever there are any.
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
    // The point is taken along the world ray in doubles, not carried back from the local frame, so
    // it stays on the ray the caller gave.
    hit.point = F(wo + wd * h.t);
    hit.normal = glm::normalize(F(D(basis * ToBt(F(h.normal)))));
    return true;
}

// The instance id settles ties, so two colliders both hit at 5.0 come out in the same order on
// every query, whatever order they were gathered in.
bool HitBefore(const RaycastHit& x, const RaycastHit& y) {
    if (x.distance != y.distance) return x.distance < y.distance;
    return x.collider->InstanceId() < y.collider->InstanceId();
}

// Nearest first; equal distances keep the collider order.
void SortHits(std::vector<RaycastHit>& hits) { StableSort(hits.begin(), hits.end(), HitBefore); }

}  // namespace

// The single path behind Raycast, both RaycastAll forms and a SphereCast of radius 0. It clears
// out first, so a rejected ray leaves an empty result and not that of an earlier query.
void PhysicsWorld::QueryRay(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask, QueryTriggers triggers,
                            std::vector<RaycastHit>& out) {
    out.clear();
    const float len = glm::length(direction);
    // Written as a negated test so that a NaN length fails as well as zero. The finite check also
    // stops components such as 1e30, whose square overflows a float.
    if (!(len > 0) || !std::isfinite(len)) {
        Log::Error("Raycast: the direction must be a non-zero vector");
        return;
    }
    // A negative or NaN distance finds nothing and logs nothing, while 0 is let through.
    if (!(maxDistance >= 0)) return;
    // Sync comes before the collider list and the broadphase boxes are read, and after the
    // argument checks, so a rejected ray does not pay for it.
    Sync();
    const Vec3 d = direction / len;
    // Candidates by their broadphase boxes, padded: a flat floor's box has no thickness and Bullet's
    // own ray walk drops rays along its edges. Linear in the collider count (tens in a level).
    std::vector<const btCollisionObject*>& candidates = rayCandidates;
    candidates.clear();
    const double reach = std::min(double(maxDistance), double(RayReach));
    for (const Collider* c : colliders) {
        const btCollisionObject* o = c->Internal().inWorld;
        if (!o || !o->getBroadphaseHandle()) continue;
        const btBroadphaseProxy& p = *o->getBroadphaseHandle();
        double t0 = 0, t1 = 0;
        // Only the yes or no matters here; t0 and t1 are thrown away and the exact test finds its
        // own distance.
        if (ray::ClipToBox(D(origin), D(d), reach, D(p.m_aabbMin), D(p.m_aabbMax), 1e-4, t0, t1)) candidates.push_back(o);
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

void PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, std::vector<RaycastHit>& hits, float maxDistance,
                              uint32_t layerMask, QueryTriggers triggers) {
    QueryRay(origin, direction, maxDistance, layerMask, triggers, hits);
}

// Gathers and sorts every hit, then takes the first, so it costs as much as RaycastAll. On a miss
// hit is left untouched.
bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                           QueryTriggers triggers) {
    QueryRay(origin, direction, maxDistance, layerMask, triggers, rayHits);
    if (rayHits.empty()) return false;
    hit = rayHits.front();
    return true;
}

namespace {

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    const PhysicsWorld* world = nullptr;
    uint32_t mask = AllLayers;
    QueryTriggers triggers = QueryTriggers::Collide;
    float reach = 0;
    // One entry per object, because a mesh can report a contact for each triangle the sphere
    // touches and only the nearest is wanted.
    std::map<const btCollisionObject*, RaycastHit> nearest;
    std::function<bool(const Collider&)> reportable;

    // Replaces Bullet's own group and mask test and applies the same conditions as QueryRay,
    // before any sweep test is spent on the object.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const Collider* c = ColliderOf(o);
        return c && c->Internal().inWorld == o && Wanted(*c, mask, triggers) && reportable(*c);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const btCollisionObject* o = r.m_hitCollisionObject;
        // The fraction is measured along the whole sweep: 0.25 of a reach of 40 is a distance of
        // 10. It is how far the sphere's centre travels, not the distance from the origin to the
        // contact point.
        const float distance = static_cast<float>(r.m_hitFraction) * reach;
        auto it = nearest.find(o);
        if (it == nearest.end() || distance < it->second.distance) {
            RaycastHit hit;
            hit.collider = ColliderOf(o);
            hit.layer = hit.collider->GetSceneObject().Layer();
            hit.distance = distance;
            // Despite its name, Bullet gives this point in world space for a convex sweep, so it
            // is not transformed. The normal can come in either space, hence the flag.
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

// Writes the nearest hits to results and answers how many. With five hits and room for three, the
// nearest three are written and 3 is returned; slots past that count keep their old contents.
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
    // Unlike a ray, a sweep of distance 0 is turned away, even when the radius is 0.
    if (!(maxDistance > 0)) return 0;
    std::vector<RaycastHit>& hits = rayHits;  // reused; QueryRay clears it
    hits.clear();
    if (radius == 0) {
        QueryRay(origin, direction, maxDistance, layerMask, triggers, hits);
    } else {
        Sync();
        const Vec3 d = direction / len;
        SweepCallback cb;
        cb.world = this;
        cb.mask = layerMask;
        cb.triggers = triggers;
        // A very long maxDistance is cut to SweepReach. The same value sets the end point below
        // and turns fractions back into distances, so the two must not differ.
        cb.reach = std::min(maxDistance, SweepReach);
        cb.reportable = [this](const Collider& c) { return Reportable(c); };
        btSphereShape sphere(radius);
        const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
        const btTransform to(btQuaternion::getIdentity(), ToBt(origin + d * cb.reach));
        bt->world.convexSweepTest(&sphere, from, to, cb, 0);
        // The map is ordered by object address, which means nothing to the caller; the sort puts
        // the hits in order of distance.
        for (auto& [o, hit] : cb.nearest) hits.push_back(hit);
        SortHits(hits);
    }
    const size_t n = std::min(hits.size(), results.size());
    std::copy_n(hits.begin(), n, results.begin());
    return static_cast<int>(n);
}
}  // namespace kest
