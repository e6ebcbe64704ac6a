// Blend shapes addressed by name: what character effects (a blink, a smile) author instead of a
// bare index, since an index silently changes meaning when the mesh is re-exported. The name is
// looked up in the renderer's current mesh each call; callers that drive a shape every frame look it
// up once (FindBlendShape) and keep the index.
#pragma once

#include <string_view>

namespace kest {

class SkinnedMeshRenderer;

// The index of the named blend shape of the renderer's mesh, or -1 (logged with the renderer's
// object and the name) when the mesh is missing or has no such shape.
int FindBlendShape(const SkinnedMeshRenderer& renderer, std::string_view name);
// Sets the named shape's weight (0..100); false (logged) when there is no such shape.
bool SetBlendShapeWeight(SkinnedMeshRenderer& renderer, std::string_view name, float weight);

}  // namespace kest
