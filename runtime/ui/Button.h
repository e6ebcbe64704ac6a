// Button: a clickable UI object. A click is a pointer down and up on the same button (the event system
// decides that); the button then runs onClick, unless it is not interactable: its own flag is off or
// a canvas group above has interactable off.
// The target graphic (the Image on the same object unless set) is tinted normalColor, pressedColor
// while a pointer holds it, or disabledColor while not interactable; the tint is refreshed by every
// layout pass and at once by the pointer handlers.
// A click also gives the button a short pop: its scale swells by `clickPunch` and settles back over
// `clickPunchSeconds` of real time, driven by the layout pass (0 turns it off). The scale it settles
// to is the one it had when clicked.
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
    float clickPunch = 0.08f;
    float clickPunchSeconds = 0.18f;

    // Its own flag and every canvas group above.
    bool IsInteractable() const;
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
    void StepPunch(RectTransform& rect);
    void EndPunch();
    bool pressed = false;
    double punchStart = -1;  // real time of the click being shown, -1 for none
    Vec3 restScale{1};
};

}  // namespace kest
