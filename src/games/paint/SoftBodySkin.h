// SoftBodySkin: shows a soft blob through an ordinary MeshRenderer. After each frame's updates it copies
// the SoftBody's surface (on this object or an ancestor) into a dynamic mesh owned by this object's
// MeshFilter, in this object's local space, so the renderer draws the squashed blob with the
// renderer's own materials (skins swap those).
// Squash and stretch for the eye: `stretch` scales the drawn surface about its centre along the world
// direction `stretchAxis` (above 1 longer, below 1 flatter) and across it by 1 / sqrt(stretch), so the
// volume looks the same; 1 draws the body as simulated. Drawing only: the body is not touched.
// Lifetime: the mesh belongs to the MeshFilter (added when missing); nothing happens until the blob
// has been built by the physics world.
#pragma once

#include <cstdint>

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"

namespace kest {
class FieldRegistry;
class Mesh;
class SoftBody;
}  // namespace kest

class SoftBodySkin : public kest::Component {
public:
    kest::Ref<kest::SoftBody> softBody;
    kest::Vec3 stretchAxis{0, 1, 0};
    float stretch = 1;

    void Awake() override;
    void LateUpdate() override;

    static void RegisterFields(kest::FieldRegistry& r);

private:
    kest::Ref<kest::Mesh> mesh;
};
