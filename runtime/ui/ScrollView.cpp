#include "runtime/ui/ScrollView.h"

#include <algorithm>

#include "runtime/ui/UILayout.h"

namespace kest {
namespace {
struct Span {
    float min = 0, size = 0;
};
// The vertical extent of a rectangle in screen pixels.
Span VerticalSpan(const RectTransform& r) {
    const Rect s = r.ScreenRect();
    return {s.y, s.height};
}
Span HorizontalSpan(const RectTransform& r) {
    const Rect s = r.ScreenRect();
    return {s.x, s.width};
}
// Screen pixels per unit of the content's anchored position (the content parent's scale).
Vec2 PixelsPerUnit(const RectTransform& contentRect) {
    const Vec2 scale = contentRect.ScreenScale();
    const Vec3 own = contentRect.GetTransform().LocalScale();
    // ScreenScale includes the content's own scale, which does not affect its anchored position,
    // so it is divided out: 3 pixels per unit at an own scale of 2 leaves 1.5.
    return {own.x != 0 ? scale.x / own.x : scale.x, own.y != 0 ? scale.y / own.y : scale.y};
}
}  // namespace

RectTransform& ScrollView::Viewport() {
    if (RectTransform* v = viewport.Get()) return *v;
    return GetRectTransform();
}

float ScrollView::VerticalNormalizedPosition() {
    RectTransform* c = content.Get();
    if (!c) return 1;
    UILayout::Refresh(*c);
    const Span view = VerticalSpan(Viewport());
    const Span body = VerticalSpan(*c);
    const float travel = body.size - view.size;
    if (travel <= 0) return 1;
    return Clamp01((view.min - body.min) / travel);
}

void ScrollView::SetVerticalNormalizedPosition(float value) {
    RectTransform* c = content.Get();
    if (!c) return;
    UILayout::Refresh(*c);
    const Span view = VerticalSpan(Viewport());
    const Span body = VerticalSpan(*c);
    const float travel = body.size - view.size;
    if (travel <= 0) return;
    // The content's bottom sits travel * value below the viewport's bottom.
    const float wantedMin = view.min - travel * Clamp01(value);
    // For a view from 100 to 300 and a body from -100 to 400, travel is 300; a value of 0.5 wants
    // the bottom at -50, so the content moves up 50 pixels.
    const float pixels = wantedMin - body.min;
    const float perUnit = PixelsPerUnit(*c).y;
    if (perUnit == 0) return;
    c->SetAnchoredPosition(c->anchoredPosition + Vec2(0, pixels / perUnit));
    UILayout::Refresh(*c);
}

void ScrollView::Clamp() {
    RectTransform* c = content.Get();
    if (!c) return;
    UILayout::Refresh(*c);
    const Vec2 perUnit = PixelsPerUnit(*c);
    Vec2 shift{0};
    auto clampAxis = [](Span view, Span body) {
        // Keep the viewport inside the content; content smaller than the view stays at its top/left.
        if (body.size <= view.size) return 0.0f;
        // The content's lower edge has come inside the view, so the shift is negative and closes
        // that gap; the next test does the same for the upper edge with a positive shift.
        if (body.min > view.min) return view.min - body.min;
        if (body.min + body.size < view.min + view.size)
            return (view.min + view.size) - (body.min + body.size);
        return 0.0f;
    };
    if (vertical) shift.y = clampAxis(VerticalSpan(Viewport()), VerticalSpan(*c));
    if (horizontal) shift.x = clampAxis(HorizontalSpan(Viewport()), HorizontalSpan(*c));
    if (shift == Vec2(0)) return;
    c->SetAnchoredPosition(c->anchoredPosition +
                           Vec2(perUnit.x ? shift.x / perUnit.x : 0, perUnit.y ? shift.y / perUnit.y : 0));
    UILayout::Refresh(*c);
}

void ScrollView::OnBeginDrag(PointerEventData&) {
    // Recorded once per drag: a drag that begins while the view is disabled stays ignored, even if
    // the view is enabled midway.
    dragging = IsActiveAndEnabled();
}

void ScrollView::OnDrag(PointerEventData& data) {
    if (!dragging) return;
    RectTransform* c = content.Get();
    if (!c) return;
    const Vec2 perUnit = PixelsPerUnit(*c);
    Vec2 move{0};
    if (horizontal && perUnit.x != 0) move.x = data.delta.x / perUnit.x;
    if (vertical && perUnit.y != 0) move.y = data.delta.y / perUnit.y;
    c->SetAnchoredPosition(c->anchoredPosition + move);
    Clamp();
}

void ScrollView::OnScroll(PointerEventData& data) {
    RectTransform* c = content.Get();
    if (!c || !IsActiveAndEnabled() || data.scrollDelta == 0) return;
    const Vec2 perUnit = PixelsPerUnit(*c);
    // Wheel up shows what is above: the content moves down, as a drag downwards would move it.
    Vec2 move{0};
    if (vertical && perUnit.y != 0)
        move.y = -data.scrollDelta / perUnit.y;
    else if (horizontal && perUnit.x != 0)
        move.x = data.scrollDelta / perUnit.x;
    c->SetAnchoredPosition(c->anchoredPosition + move);
    Clamp();
}

void ScrollView::OnEndDrag(PointerEventData&) {
    dragging = false;
}

}  // namespace kest
