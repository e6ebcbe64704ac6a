/*
 * Turns pointer events into a pressed flag and writes the matching colour to the target graphic.
 * The pointer handlers and the click test look up the group state through CanvasGroup::Resolve,
 * while the layout pass is handed it already combined.
 */
#include "runtime/ui/Button.h"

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

void Button::OnLayoutPass(RectTransform&, bool groupsInteractable) {
    ApplyTint(interactable && groupsInteractable && IsActiveAndEnabled());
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
    onClick.Invoke();
}

void Button::OnDisable() {
    // A button disabled mid-press would otherwise come back still tinted as pressed.
    pressed = false;
}

}  // namespace kest
