// Pointer events of the UI: the per-frame pointer state the event system consumes, the event record
// handed to handlers, and the handler interfaces that components implement to receive events.
//
// The input layer (or a test) describes each pointer once per frame with a PointerState and hands it
// to UIEventSystem::Feed. The event system keeps one PointerEventData per pointer id for its whole
// life and updates it every frame while the pointer is held, so a handler may keep a pointer to the
// record it received on pointer down and read the live position until the matching pointer up.
// Positions are screen pixels, origin at the bottom left, y up.
#pragma once

#include "runtime/core/Math.h"
#include "runtime/core/Object.h"

namespace kest {

class SceneObject;
class Graphic;

// One pointer as seen in one frame. `down` and `up` are edges (both may be set when a press began and
// ended within the frame); `held` is the level and is true on the down frame too.
struct PointerState {
    int pointerId = 0;
    Vec2 position{0};
    bool down = false;
    bool held = false;
    bool up = false;
    float scroll = 0;  // the wheel's scroll this frame, screen pixels, up positive
};

struct PointerEventData {
    int pointerId = 0;
    Vec2 position{0};       // this frame
    Vec2 delta{0};          // movement since the previous frame
    Vec2 pressPosition{0};  // where the current press began
    bool pressed = false;   // between down and up
    bool dragging = false;  // a drag has begun for this press
    bool eligibleForClick = false;
    int64_t pressFrame = -1;
    bool hasPosition = false;  // a state has been fed for this pointer

    // What the last hit test under this pointer found (none over no UI).
    Ref<SceneObject> hitObject;
    Ref<Graphic> hitGraphic;
    // The objects that took this press: the pointer down (or click) receiver and the drag receiver.
    Ref<SceneObject> pointerPress;
    Ref<SceneObject> rawPointerPress;  // the object hit at pointer down, whoever handled it
    Ref<SceneObject> pointerDrag;
    float scrollDelta = 0;  // the wheel's scroll this frame (screen pixels, up positive)
};

// Handler interfaces. A component implements any of them; the event system looks for the first object
// up the hierarchy from the hit graphic that carries an active, enabled implementer and calls every
// implementer on that object, in component order.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};

// The mouse wheel over an object (or a child of it): data.scrollDelta holds this frame's scroll.
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& data) = 0;
};

}  // namespace kest
