#include "runtime/ui/RectTransform.h"

#include <typeinfo>

#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/UILayout.h"

namespace kest {

Vec2 RectTransform::ScreenToLocal(Vec2 p) const {
    // The offset is added before the linear part is applied, so inverseOffset is in screen pixels,
    // not local units.
    const Vec2 d = p + inverseOffset;
    return inverseLinear[0] * d.x + inverseLinear[1] * d.y;
}

Vec2 RectTransform::ScreenScale() const {
    // Column lengths ignore rotation: a scale of 2 turned by 90 degrees has the first column (0,
    // 2), still of length 2.
    return {glm::length(Vec2(toScreen[0])), glm::length(Vec2(toScreen[1]))};
}

void RectTransform::SetAnchoredPosition(Vec2 value) {
    anchoredPosition = value;
    // Before the first layout anchorReference is not known, so only the field is stored.
    if (!laidOut) return;
    Transform& t = GetTransform();
    Vec3 lp = t.LocalPosition();
    lp.x = anchorReference.x + value.x;
    lp.y = anchorReference.y + value.y;
    t.SetLocalPosition(lp);
    writtenLocalPosition = lp;
}

void RectTransform::SetSize(Vec2 value) {
    // sizeDelta is what the size adds to the anchors' span; the span is size - sizeDelta from the last
    // layout, and a layout that has not run yet has a span of zero only for equal anchors.
    const Vec2 span = laidOut ? size - sizeDelta : Vec2(0);
    // With anchors spanning 300, a wanted size of 400 stores a sizeDelta of 100. The cached size
    // changes at once, but the screen matrix and bounds wait for the next layout.
    sizeDelta = value - span;
    size = value;
}

RectTransform* RectTransform::Of(const SceneObject& object) {
    for (const auto& c : object.Components()) {
        Component* p = c.get();
        // An exact type match is enough because RectTransform is final.
        if (typeid(*p) == typeid(RectTransform) && !p->IsBeingDestroyed())
            return static_cast<RectTransform*>(p);
    }
    return nullptr;
}

RectTransform& RectTransform::Ensure(SceneObject& object) {
    if (RectTransform* r = Of(object)) return *r;
    return object.AddComponent<RectTransform>();
}

void RectTransform::ScanComponents() {
    componentsScanned = true;
    canvas.Reset();
    group.Reset();
    graphic.Reset();
    mask.Reset();
    layoutHooks.clear();
    for (const auto& c : GetSceneObject().Components()) {
        if (c->IsBeingDestroyed()) continue;
        auto* ui = dynamic_cast<UIBehaviour*>(c.get());
        if (!ui) continue;
        // The first component of each kind wins; later ones are ignored, whereas layoutHooks
        // collects every behaviour that asks for the pass.
        if (auto* x = dynamic_cast<Canvas*>(ui); x && !canvas) canvas = x;
        if (auto* x = dynamic_cast<CanvasGroup*>(ui); x && !group) group = x;
        if (auto* x = dynamic_cast<Graphic*>(ui); x && !graphic) graphic = x;
        if (auto* x = dynamic_cast<RectMask*>(ui); x && !mask) mask = x;
        if (ui->TakesLayoutPass()) layoutHooks.emplace_back(ui);
    }
}

void UIBehaviour::Awake() {
    RectTransform::Ensure(GetSceneObject()).InvalidateComponents();
    OnUIAwake();
}

void UIBehaviour::OnDestroy() {
    OnUIDestroy();
    if (RectTransform* r = RectTransform::Of(GetSceneObject())) r->InvalidateComponents();
}

}  // namespace kest
