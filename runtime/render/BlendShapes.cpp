/*
 * Resolves a shape name to an index in the renderer's current mesh and sets a weight through it.
 * The setter relies on FindBlendShape to log a failed lookup.
 */
#include "runtime/render/BlendShapes.h"

#include "runtime/core/Log.h"
#include "runtime/core/SceneObject.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/Renderer.h"

namespace kest {

int FindBlendShape(const SkinnedMeshRenderer& renderer, std::string_view name) {
    const Mesh* mesh = renderer.sharedMesh.Get();
    // No mesh and no such shape both give -1; the warning tests mesh again to tell them apart.
    const int index = mesh ? mesh->BlendShapeIndex(name) : -1;
    if (index < 0)
        Log::Warning(Str("SkinnedMeshRenderer on '", renderer.GetSceneObject().Name(), "': ",
                         mesh ? "its mesh has no blend shape named \"" : "no mesh, so no blend shape \"",
                         name, "\""));
    return index;
}

bool SetBlendShapeWeight(SkinnedMeshRenderer& renderer, std::string_view name, float weight) {
    const int index = FindBlendShape(renderer, name);
    if (index < 0) return false;
    renderer.SetBlendShapeWeight(index, weight);
    return true;
}

}  // namespace kest
