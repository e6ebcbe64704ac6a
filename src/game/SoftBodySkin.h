// SoftBodySkin: shows a soft blob through an ordinary MeshRenderer. After each frame's updates it copies
// the SoftBody's surface (on this object or an ancestor) into a dynamic mesh owned by this object's
// MeshFilter, in this object's local space, so the renderer draws the squashed blob with the
// renderer's own materials (skins swap those).
// Lifetime: the mesh belongs to the MeshFilter (added when missing); nothing happens until the blob
// has been built by the physics world.
#pragma once

#include <cstdint>

#include "runtime/core/Component.h"

namespace kest {
class FieldRegistry;
class Mesh;
class SoftBody;
}  // namespace kest

class SoftBodySkin : public kest::Component {
public:
    kest::Ref<kest::SoftBody> softBody;

    void Awake() override;
    void LateUpdate() override;

    static void RegisterFields(kest::FieldRegistry& r);

private:
    kest::Ref<kest::Mesh> mesh;
};
