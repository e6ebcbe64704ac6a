#include "runtime/ui/Button.h"

#include <cmath>

#include "runtime/core/Runtime.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"

namespace kest {

void Button::OnUIAwake() {
    if (!targetGraphic) targetGraphic = GetSceneObject().GetComponent<Image>();
}

bool Button::IsInteractable() const {
    return interactable && CanvasGroup::Resolve(GetSceneObject()).interactable;
}

Color Button::CurrentTint() const {
    if (!IsInteractable()) return disabledColor;
    return pressed ? pressedColor : normalColor;
}

void Button::ApplyTint(bool interactableNow) {
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    g->tint = !interactableNow ? disabledColor : (pressed ? pressedColor : normalColor);
}

void Button::OnLayoutPass(RectTransform& rect, bool groupsInteractable) {
    ApplyTint(interactable && groupsInteractable && IsActiveAndEnabled());
    StepPunch(rect);
}

void Button::StepPunch(RectTransform& rect) {
    if (punchStart < 0) return;
    const double t = Runtime::Current().time.unscaledTime - punchStart;
    if (t >= clickPunchSeconds || clickPunchSeconds <= 0) {
        EndPunch();
        return;
    }
    const float swell = clickPunch * std::sin(3.14159265f * static_cast<float>(t) / clickPunchSeconds);
    rect.GetTransform().SetLocalScale(restScale * (1 + swell));
}

void Button::EndPunch() {
    if (punchStart < 0) return;
    punchStart = -1;
    GetTransform().SetLocalScale(restScale);
}

void Button::OnPointerDown(PointerEventData&) {
    // A press that starts while not interactable is never recorded, so becoming interactable
    // mid-hold does not show the pressed tint.
    pressed = IsInteractable();
    ApplyTint(IsInteractable());
}

void Button::OnPointerUp(PointerEventData&) {
    pressed = false;
    ApplyTint(IsInteractable());
}

void Button::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    if (clickPunch != 0 && Runtime::HasCurrent()) {
        if (punchStart < 0) restScale = GetTransform().LocalScale();
        punchStart = Runtime::Current().time.unscaledTime;
    }
    onClick.Invoke();
}

void Button::OnDisable() {
    pressed = false;
    EndPunch();
}

}  // namespace kest
