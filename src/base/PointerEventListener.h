// PointerEventListener: tracks one pointer on a UI object through down, drag and up, and re-raises
// them as per-instance events. At creation it gives the object an invisible graphic (EmptyGraphic,
// which draws nothing) when it has none, and makes the graphic a pointer target, so an object with no
// visible art can still take presses. Disabled while a pointer is held, it sends that pointer's up
// (at the matching touch's position when there is one), so no listener is left waiting for it.
#pragma once

#include <cstdint>

#include "runtime/core/CallbackList.h"
#include "runtime/core/Component.h"
#include "runtime/ui/PointerEvents.h"

namespace kest {
class FieldRegistry;
}

class PointerEventListener : public kest::Component,
                             public kest::IPointerDownHandler,
                             public kest::IDragHandler,
                             public kest::IPointerUpHandler {
public:
    static constexpr int32_t NULL_POINTER_ID = -98754;

    int32_t pointerId = NULL_POINTER_ID;
    kest::CallbackList<const kest::PointerEventData&> PointerDown;
    kest::CallbackList<const kest::PointerEventData&> PointerDrag;
    kest::CallbackList<const kest::PointerEventData&> PointerUp;

    void Awake() override;
    void OnDisable() override;
    void OnPointerDown(kest::PointerEventData& data) override;
    void OnDrag(kest::PointerEventData& data) override;
    void OnPointerUp(kest::PointerEventData& data) override;

    static void RegisterFields(kest::FieldRegistry& r);
};
