// Transform: the placement of a scene object (local position, rotation, scale) and its place in the
// hierarchy (parent, children in sibling order). Every SceneObject has exactly one, as its first
// component. World values are derived from the parent chain on request and cached: a local change
// (or a new parent) marks the object and its whole subtree stale, and the next read recomputes the
// chain from the nearest fresh ancestor, with the very same arithmetic as an uncached walk. Every
// change also moves WorldVersion(), so a system that mirrors world placements (the physics world)
// can tell an untouched object without reading it.
// Coordinates: X right, Y up, Z forward (the authored content's convention); Euler angles in degrees,
// applied Z, then X, then Y.
#pragma once

#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"

namespace kest {

class Transform final : public Component {
public:
    Vec3 LocalPosition() const { return localPosition; }
    void SetLocalPosition(Vec3 p) {
        localPosition = p;
        MarkChanged();
    }
    Quat LocalRotation() const { return localRotation; }
    void SetLocalRotation(Quat q) {
        localRotation = glm::normalize(q);
        MarkChanged();
    }
    Vec3 LocalEulerAngles() const { return EulerDegreesFromQuat(localRotation); }
    void SetLocalEulerAngles(Vec3 degrees) {
        localRotation = QuatFromEulerDegrees(degrees);
        MarkChanged();
    }
    Vec3 LocalScale() const { return localScale; }
    void SetLocalScale(Vec3 s) {
        localScale = s;
        MarkChanged();
    }

    Vec3 Position() const { return World().position; }
    void SetPosition(Vec3 world);
    Quat Rotation() const { return World().rotation; }
    void SetRotation(Quat world);
    Vec3 EulerAngles() const { return EulerDegreesFromQuat(Rotation()); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(QuatFromEulerDegrees(degrees)); }
    // The product of the scales up the chain (exact without rotated non-uniform parents).
    Vec3 LossyScale() const { return World().lossyScale; }

    // Moves on every change of this object's world placement (its own local values, its parent, or
    // any ancestor's). Equal numbers mean the placement read then is still the placement now.
    uint64_t WorldVersion() const { return version; }

    Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }
    Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }
    Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }

    Mat4 LocalToWorld() const { return World().matrix; }
    Mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
    Vec3 TransformPoint(Vec3 local) const { return Vec3(LocalToWorld() * Vec4(local, 1)); }
    Vec3 InverseTransformPoint(Vec3 world) const { return Vec3(WorldToLocal() * Vec4(world, 1)); }
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }

    // Rotates so that Forward() points along `direction`, with Up() as close to `up` as possible.
    void LookAlong(Vec3 direction, Vec3 up = Vec3(0, 1, 0));
    void LookAt(Vec3 worldTarget, Vec3 up = Vec3(0, 1, 0)) { LookAlong(worldTarget - Position(), up); }
    void Translate(Vec3 worldDelta) { SetPosition(Position() + worldDelta); }

    Transform* Parent() const { return parent; }
    const std::vector<Transform*>& Children() const { return children; }
    int ChildCount() const { return static_cast<int>(children.size()); }
    Transform* GetChild(int index) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    Transform* Find(std::string_view childName) const;  // direct children only; "a/b" walks down
    Transform* Root();

    // Re-parents; keepWorld keeps the world placement, else the local values are kept as they are.
    // A null parent makes the object top-level. Moving under a parent in another scene moves the
    // whole subtree into that scene. Refuses (logged) to parent an object under its own descendant.
    void SetParent(Transform* newParent, bool keepWorld = true);
    bool IsChildOf(const Transform* ancestor) const;

    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));

protected:
    bool TakesLifecycle() const override { return false; }

private:
    friend class SceneObject;
    friend class Runtime;
    friend class Scene;

    // The world placement derived from the chain, valid while `stale` is false.
    struct WorldCache {
        Mat4 matrix{1};
        Vec3 position{0};
        Quat rotation{1, 0, 0, 0};
        Vec3 lossyScale{1};
    };
    const WorldCache& World() const {
        if (stale) Refresh();
        return cache;
    }
    void Refresh() const;
    // Marks this object and its subtree stale. A stale object's subtree is stale already (a child
    // is only refreshed after its parent), so the walk stops at the first one it finds.
    void MarkChanged();

    Vec3 localPosition{0};
    Quat localRotation{1, 0, 0, 0};
    Vec3 localScale{1};
    Transform* parent = nullptr;
    std::vector<Transform*> children;
    mutable WorldCache cache;
    mutable bool stale = true;
    uint64_t version = 1;
};

}  // namespace kest
