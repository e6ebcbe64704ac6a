/*
 * Answers canvas queries by walking parent links upwards on every call, with nothing cached, so
 * reparenting takes effect at once. The nearest and topmost lookups share that walk, and the root
 * test and sort order start it from the parent. Scaling depends only on the canvas's own settings
 * and the screen size passed in.
 */
#include "runtime/ui/Canvas.h"

#include <cmath>

#include "runtime/core/Transform.h"
#include "runtime/ui/UIEventSystem.h"

namespace kest {
namespace {
const SceneObject* ParentOf(const SceneObject& o) {
    Transform* p = o.GetTransform().Parent();
    return p ? &p->GetSceneObject() : nullptr;
}
}  // namespace

Canvas* Canvas::FindCanvas(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = ParentOf(*o))
        if (Canvas* c = o->GetComponent<Canvas>()) return c;
    return nullptr;
}

Canvas* Canvas::FindRootCanvas(const SceneObject& object) {
    Canvas* found = nullptr;
    // The walk does not stop at a match: each higher canvas replaces the last, leaving the
    // topmost.
    for (const SceneObject* o = &object; o; o = ParentOf(*o))
        if (Canvas* c = o->GetComponent<Canvas>()) found = c;
    return found;
}

bool Canvas::IsRootCanvas() const {
    const SceneObject* parent = ParentOf(GetSceneObject());
    return !parent || !FindCanvas(*parent);
}

Canvas& Canvas::RootCanvas() {
    Canvas* root = FindRootCanvas(GetSceneObject());
    return root ? *root : *this;
}

int Canvas::EffectiveSortingOrder() const {
    if (overrideSorting) return sortingOrder;
    const SceneObject* parent = ParentOf(GetSceneObject());
    Canvas* above = parent ? FindCanvas(*parent) : nullptr;
    // Recursion stops at the first overriding canvas or at the root: inside a parent that
    // overrides with 5, a plain nested canvas gets 5 whatever the root's order is.
    return above ? above->EffectiveSortingOrder() : sortingOrder;
}

float Canvas::ScaleFactorFor(Vec2 screen) const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    // Keeps zero and negative sizes out of the divisions and logarithms below.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1.0f;
    // Blend in log space: a screen twice as wide and half as high as the reference scales by 1 at 0.5.
    const float match = Clamp01(matchWidthOrHeight);
    const float logW = std::log2(screen.x / referenceResolution.x);
    const float logH = std::log2(screen.y / referenceResolution.y);
    // With a 1080x1920 reference and a 2160x1920 screen, logW is 1 and logH is 0: match 0 gives 2,
    // match 1 gives 1 and 0.5 gives about 1.41.
    return std::exp2(logW + (logH - logW) * match);
}

void Canvas::OnEnable() {
    if (UIEventSystem* system = UIEventSystem::Current()) system->RegisterCanvas(*this);
}

}  // namespace kest
