#include "runtime/core/Transform.h"

#include <algorithm>

#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Scene.h"
#include "runtime/core/SceneObject.h"

namespace kest {

void Transform::Refresh() const {
    // The same products, in the same order, as walking the chain on every read: a cached value is
    // bit for bit the value an uncached read would give.
    const Mat4 local = glm::translate(Mat4(1), localPosition) * glm::mat4_cast(localRotation) *
                       glm::scale(Mat4(1), localScale);
    if (parent) {
        const WorldCache& up = parent->World();
        cache.matrix = up.matrix * local;
        cache.position = Vec3(up.matrix * Vec4(localPosition, 1));
        cache.rotation = up.rotation * localRotation;
        cache.lossyScale = up.lossyScale * localScale;
    } else {
        cache.matrix = local;
        cache.position = localPosition;
        cache.rotation = localRotation;
        cache.lossyScale = localScale;
    }
    stale = false;
}

void Transform::MarkChanged() {
    Runtime::NoteSceneChange();
    if (stale) return;
    stale = true;
    ++version;
    for (Transform* c : children) c->MarkChanged();
}

void Transform::SetPosition(Vec3 world) {
    localPosition = parent ? Vec3(parent->WorldToLocal() * Vec4(world, 1)) : world;
    MarkChanged();
}

void Transform::SetRotation(Quat world) {
    world = glm::normalize(world);
    localRotation = parent ? glm::normalize(glm::inverse(parent->Rotation()) * world) : world;
    MarkChanged();
}

Quat Transform::LookRotation(Vec3 forward, Vec3 up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return Quat(1, 0, 0, 0);
    const Vec3 z = forward / len;
    Vec3 x = glm::cross(up, z);
    // The cross product vanishes when up is zero or parallel to forward, so another axis stands
    // in: Y, or X when forward is itself near vertical. Forward (0,1,0) takes X and gives x =
    // (0,0,1).
    if (glm::length(x) < 1e-6f) x = glm::cross(std::abs(z.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0), z);
    x = glm::normalize(x);
    const Vec3 y = glm::cross(z, x);
    glm::mat3 m(x, y, z);
    return glm::normalize(glm::quat_cast(m));
}

void Transform::LookAlong(Vec3 direction, Vec3 up) {
    if (glm::length(direction) < 1e-6f) return;
    SetRotation(LookRotation(direction, up));
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) {
        Log::Error(Str("Transform child index ", index, " out of range on '", Name(), "' (", ChildCount(),
                       " children)"));
        return nullptr;
    }
    return children[static_cast<size_t>(index)];
}

int Transform::SiblingIndex() const {
    if (!parent) return 0;
    auto it = std::find(parent->children.begin(), parent->children.end(), this);
    return static_cast<int>(it - parent->children.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent) return;
    auto& list = parent->children;
    list.erase(std::find(list.begin(), list.end(), this));
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
    Runtime::NoteSceneChange();
}

// Matches one name per level, taking the first child that fits. An empty path returns this
// transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children)
            if (c->Name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent) t = t->parent;
    return t;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent)
        if (t == ancestor) return true;
    return false;
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
    if (newParent == parent) return;
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error(Str("Cannot parent '", Name(), "' under its own descendant '", newParent->Name(), "'"));
        return;
    }
    const Vec3 worldPos = Position();
    const Quat worldRot = Rotation();
    const Vec3 worldScale = LossyScale();
    SceneObject& self = GetSceneObject();
    const bool wasActive = self.ActiveInHierarchy();

    if (parent) parent->children.erase(std::find(parent->children.begin(), parent->children.end(), this));
    parent = newParent;
    if (parent) parent->children.push_back(this);
    MarkChanged();

    // A child lives in its parent's scene.
    Scene* target = parent ? parent->GetSceneObject().GetScene() : self.GetScene();
    if (target && self.GetScene() && target != self.GetScene()) {
        Runtime::Current().MoveSubtree(self, *target);
    }

    if (keepWorld) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const Vec3 parentScale = parent ? parent->LossyScale() : Vec3(1);
        localScale = Vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                          parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y,
                          parentScale.z != 0 ? worldScale.z / parentScale.z : worldScale.z);
        MarkChanged();
    }

    if (!self.constructing && self.GetScene() && Runtime::HasCurrent()) {
        const bool nowActive = self.ActiveSelf() && (!parent || parent->GetSceneObject().ActiveInHierarchy());
        if (nowActive != wasActive) {
            if (nowActive)
                Runtime::Current().Activate(self);
            else
                Runtime::Current().Deactivate(self);
        }
    }
}

}  // namespace kest
