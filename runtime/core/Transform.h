// Transform: the placement of a scene object (local position, rotation, scale) and its place in the
// hierarchy (parent, children in sibling order). Every SceneObject has exactly one, as its first
// component. World values are derived from the parent chain on request.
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
    void SetLocalPosition(Vec3 p) { localPosition = p; }
    Quat LocalRotation() const { return localRotation; }
    void SetLocalRotation(Quat q) { localRotation = glm::normalize(q); }
    Vec3 LocalEulerAngles() const { return EulerDegreesFromQuat(localRotation); }
    void SetLocalEulerAngles(Vec3 degrees) { localRotation = QuatFromEulerDegrees(degrees); }
    Vec3 LocalScale() const { return localScale; }
    void SetLocalScale(Vec3 s) { localScale = s; }

    Vec3 Position() const;
    void SetPosition(Vec3 world);
    Quat Rotation() const;
    void SetRotation(Quat world);
    Vec3 EulerAngles() const { return EulerDegreesFromQuat(Rotation()); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(QuatFromEulerDegrees(degrees)); }
    // The product of the scales up the chain (exact without rotated non-uniform parents).
    Vec3 LossyScale() const;

    Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }
    Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }
    Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }

    Mat4 LocalToWorld() const;
    Mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
    Vec3 TransformPoint(Vec3 local) const { return Vec3(LocalToWorld() * Vec4(local, 1)); }
    Vec3 InverseTransformPoint(Vec3 world) const { return Vec3(WorldToLocal() * Vec4(world, 1)); }
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }

    // Rotates so that Forward() points along `direction`, with Up() as close to `up` as possible.
    void LookAlong(Vec3 direction, Vec3 up = Vec3(0, 1, 0));
    void LookAt(Vec3 worldTarget, Vec3 up = Vec3(0, 1, 0)) { LookAlong(worldTarget - Position(), up); }
    void Translate(Vec3 worldDelta) { SetPosition(Position() + worldDelta); }
    void Rotate(Vec3 eulerDegrees) { localRotation = localRotation * QuatFromEulerDegrees(eulerDegrees); }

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
    void DetachChildren();
    bool IsChildOf(const Transform* ancestor) const;

    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));

protected:
    bool TakesLifecycle() const override { return false; }

private:
    friend class SceneObject;
    friend class Runtime;
    friend class Scene;
    Vec3 localPosition{0};
    Quat localRotation{1, 0, 0, 0};
    Vec3 localScale{1};
    Transform* parent = nullptr;
    std::vector<Transform*> children;
};

}  // namespace kest
