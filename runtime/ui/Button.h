// Button: a clickable UI object. A click is a pointer down and up on the same button (the event system
// decides that); the button then runs onClick, unless it is not interactable: its own flag is off or
// a canvas group above has interactable off.
// The target graphic (the Image on the same object unless set) is tinted normalColor, pressedColor
// while a pointer holds it, or disabledColor while not interactable; the tint is refreshed by every
// layout pass and at once by the pointer handlers.
#pragma once

#include "runtime/ui/Graphic.h"
#include "runtime/ui/PointerEvents.h"
#include "runtime/core/CallbackList.h"

namespace kest {

class Button final : public UIBehaviour,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    CallbackList<> onClick;

    // Its own flag and every canvas group above.
    bool IsInteractable() const;
    bool IsPressed() const { return pressed; }
    // The tint the target graphic shows now.
    Color CurrentTint() const;

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerClick(PointerEventData& data) override;

    bool TakesLayoutPass() const override { return true; }
    void OnLayoutPass(RectTransform& rect, bool groupsInteractable) override;

protected:
    void OnUIAwake() override;
    void OnDisable() override;

private:
    void ApplyTint(bool interactableNow);
    bool pressed = false;
};

}  // namespace kest
