#include "runtime/ui/CanvasGroup.h"

#include "runtime/core/Transform.h"

namespace kest {

CanvasGroupState CanvasGroup::Combine(const CanvasGroupState& parent) const {
    if (ignoreParentGroups) return {ClampedAlpha(), blocksRaycasts, interactable};
    return {parent.alpha * ClampedAlpha(), parent.blocksRaycasts && blocksRaycasts,
            parent.interactable && interactable};
}

CanvasGroupState CanvasGroup::Resolve(const SceneObject& object) {
    // Products and ANDs commute, so folding from the object upwards gives the same state as from the
    // top down; a group that ignores its parents ends the walk.
    float alpha = 1;
    bool blocks = true, interactable = true;
    for (const SceneObject* o = &object; o;) {
        for (CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
            if (!g->Enabled()) continue;
            alpha *= g->ClampedAlpha();
            blocks = blocks && g->blocksRaycasts;
            interactable = interactable && g->interactable;
            if (g->ignoreParentGroups) return {alpha, blocks, interactable};
        }
        Transform* p = o->GetTransform().Parent();
        o = p ? &p->GetSceneObject() : nullptr;
    }
    return {alpha, blocks, interactable};
}

}  // namespace kest
