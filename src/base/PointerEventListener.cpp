#include "base/PointerEventListener.h"

#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/SceneObject.h"
#include "runtime/input/Input.h"
#include "runtime/ui/Graphic.h"

void PointerEventListener::Awake() {
    kest::Graphic* graphic = GetComponent<kest::Graphic>();
    if (!graphic) graphic = &GetSceneObject().AddComponent<kest::EmptyGraphic>();
    graphic->raycastTarget = true;
}

void PointerEventListener::OnPointerDown(kest::PointerEventData& data) {
    if (!Enabled()) return;
    pointerId = data.pointerId;
    PointerDown.Invoke(data);
}

void PointerEventListener::OnDrag(kest::PointerEventData& data) {
    if (data.pointerId != pointerId) return;
    PointerDrag.Invoke(data);
}

void PointerEventListener::OnPointerUp(kest::PointerEventData& data) {
    if (data.pointerId != pointerId) return;
    PointerUp.Invoke(data);
    pointerId = NULL_POINTER_ID;
}

void PointerEventListener::OnDisable() {
    if (pointerId == NULL_POINTER_ID) return;
    kest::PointerEventData data;
    data.pointerId = pointerId;
    const auto& touches = kest::Input::Current().Touches();
    if (!touches.empty()) {
        data.position = touches.front().position;
        for (const kest::Touch& t : touches)
            if (t.fingerId == pointerId) {
                data.position = t.position;
                break;
            }
    }
    OnPointerUp(data);
}

void PointerEventListener::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<PointerEventListener>("PointerEventListener");
}
