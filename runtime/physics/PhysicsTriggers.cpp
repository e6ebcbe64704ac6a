// Trigger contacts: the pairs overlapping after a step (Bullet's manifolds, and soft bodies by their
// centre of mass), and the enter and exit calls for the pairs that began or ended.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/core/Scene.h"
#include "runtime/core/SceneObject.h"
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
using detail::SameLine;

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
            return ray::SegmentDistance2(p, -a, a) <= double(b.radius) * b.radius;
        }
        case Collider::Kind::Mesh: {
            // A closed mesh contains the point when a ray from it crosses the surface an odd number of times.
            auto* shape = static_cast<btBvhTriangleMeshShape*>(b.shape.get());
            detail::MeshRayCallback cb;
            cb.o = p;
            cb.d = DVec3(0, 1, 0);
            cb.maxT = detail::RayReach;
            cb.countAll = true;
            detail::MeshTriangles(*shape, p, cb.d, detail::RayReach, cb);
            return cb.crossings % 2 == 1;
        }
        case Collider::Kind::Soft: return false;
    }
    return false;
}

}  // namespace

void PhysicsWorld::CollectSoftInTriggers(PairList& now) {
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
            now.push_back({{a->InstanceId(), b->InstanceId()}, {a, b}});
        }
    }
}

namespace {

bool HasKey(const auto& list, const auto& key) {
    const auto it = std::lower_bound(list.begin(), list.end(), key, [](const auto& e, const auto& k) { return e.first < k; });
    return it != list.end() && it->first == key;
}

}  // namespace

void PhysicsWorld::UpdateTriggers() {
    PairList& now = triggerNow;
    now.clear();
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
        now.push_back({{a->InstanceId(), b->InstanceId()}, {a, b}});
    }
    CollectSoftInTriggers(now);
    // One entry per pair, by key (a pair found twice names the same two colliders both times).
    std::sort(now.begin(), now.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    now.erase(std::unique(now.begin(), now.end(), [](const auto& x, const auto& y) { return x.first == y.first; }), now.end());

    // Taken out while game code runs, and put back after: a step made from a callback uses its own.
    std::vector<TriggerEvent> events;
    events.swap(triggerEvents);
    events.clear();
    for (const auto& [key, refs] : now)
        if (!HasKey(triggerPairs, key)) events.push_back({refs, true});
    for (const auto& [key, refs] : triggerPairs)
        if (!HasKey(now, key) && refs.a && refs.b && Reportable(*refs.a) && Reportable(*refs.b)) events.push_back({refs, false});
    triggerPairs.swap(now);
    now.clear();
    if (!events.empty()) DeliverTriggerEvents(events);
    events.clear();
    triggerEvents.swap(events);
}

void PhysicsWorld::DeliverTriggerEvents(const std::vector<TriggerEvent>& events) {
    // Game code runs from here on: it may add, disable or destroy anything, so everything is read
    // again through Refs before each call.
    Runtime& rt = Runtime::Current();
    const auto deliver = [&](const Ref<Collider>& self, const Ref<Collider>& other, bool enter) {
        if (!self || !other) return;
        std::vector<Ref<Component>> receivers;
        receivers.swap(triggerReceivers);
        receivers.clear();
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
        receivers.clear();
        triggerReceivers.swap(receivers);
    };
    for (const TriggerEvent& e : events) {
        deliver(e.pair.a, e.pair.b, e.enter);
        deliver(e.pair.b, e.pair.a, e.enter);
    }
}

}  // namespace kest
