// ObjectTemplate: an asset holding a tree of scene objects (an ObjectTree with one root) that is copied
// into the active scene on request. Loaded by the ResourceStore from a file
//   {"type": "ObjectTemplate", "root": {object entry, see ObjectTree.h}}
// and owned by the store; templates are immutable once loaded.
//
// Instantiate creates the whole copy under construction, resolves the references inside it to the
// copy itself (never to an earlier copy or to the template), and then finishes construction, so each
// component's Awake sees its finished children and resolved references. It answers the new root, or
// nullptr with the error logged (no Runtime, or an Awake that destroyed the root at once). Copies made
// inside a copy's Awake nest; Building() names the innermost.
#pragma once

#include <string>

#include "runtime/assets/Asset.h"
#include "runtime/assets/ObjectTree.h"
#include "runtime/core/Math.h"

namespace kest {

class SceneObject;
class Transform;

class ObjectTemplate : public Asset {
public:
    // A top-level copy at the template root's own placement.
    SceneObject* Instantiate() const;
    // A copy at this world position and rotation, under `parent` when one is given.
    SceneObject* Instantiate(Vec3 position, Quat rotation, Transform* parent = nullptr) const;
    // A copy under `parent`, its root keeping the template's placement as local coordinates.
    SceneObject* Instantiate(Transform* parent) const;

    // The resource name of the innermost template being instantiated right now (its components' Awake
    // runs inside), empty outside any instantiation: lets components name the file their content came
    // from in error messages.
    static const std::string& Building();

    const ObjectTree& Tree() const { return tree; }

private:
    friend class ResourceStore;
    SceneObject* Build(const Placement& placement) const;
    ObjectTree tree;
};

}  // namespace kest
