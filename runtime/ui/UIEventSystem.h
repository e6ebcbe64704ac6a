// UIEventSystem: the frame system that lays out the UI and turns pointer input into UI events.
//
// Each frame (PollInput, right after the input layer's own poll) it takes the pointer states fed since
// the last frame (Feed, or the pointer source the host installs), runs the layout pass over every root
// canvas (unless the last frame's PrepareRender layout still holds: see PollInput), hit-tests each pointer
// against the graphics topmost first (higher canvas sort order first, then later in hierarchy order first:
// later siblings draw on top), and delivers pointer down, begin drag, drag, pointer up, click and end drag to
// the handler objects (see PointerEvents.h).
//   - A press goes to the first object up the hierarchy from the hit graphic with a pointer-down
//     handler, or else with a click handler; that object later gets the pointer up.
//   - A click is sent when the pointer is released over the same click receiver that took the press,
//     and the press was not turned into a drag of another object (a scroll view under a button).
//   - A drag begins once the pointer has moved dragThreshold pixels from where it was pressed.
//   - A pointer that is no longer held but was never reported up is ended as if released.
// Canvases register themselves when enabled; the first pass also finds those enabled before the system
// existed. One system per Runtime, reached with UIEventSystem::Current().
// PrepareRender (after every change of the frame, just before the render stage) lays the UI out again
// and, when the render backend draws UI, turns the draw list into the render system's UI draw data
// (UIGeometry.h), so a rectangle moved in Update is drawn where it is in the same frame. It also hands
// over the world-space labels (texts outside every canvas, which register themselves when enabled); a
// registered label found below a canvas is dropped from that list, as the layout pass draws it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "runtime/core/Runtime.h"
#include "runtime/ui/PointerEvents.h"
#include "runtime/ui/UIGeometry.h"
#include "runtime/ui/UILayout.h"

namespace kest {

class Canvas;
class Text;

struct UIRaycastHit {
    Ref<Graphic> graphic;
    Ref<SceneObject> object;
    int sortingOrder = 0;
};

class UIEventSystem : public FrameSystem {
public:
    // Pixels a held pointer must move from its press position before a drag begins.
    float dragThreshold = 10;

    // The system of the current runtime, or nullptr.
    static UIEventSystem* Current();

    // Queues one pointer's state for the next Process (several pointers: one call each).
    void Feed(const PointerState& state);
    // Called at the start of every Process to append this frame's pointer states (the input layer's
    // connection); states fed directly are kept as well.
    void SetPointerSource(std::function<void(std::vector<PointerState>&)> source) {
        pointerSource = std::move(source);
    }

    // Layout, hit tests and events for the queued pointer states. PollInput calls it every frame.
    void Process();
    // The frame's input stage: as Process, but the layout pass is left out when nothing it reads can
    // have changed since the last frame's PrepareRender laid the UI out (same scene revision, same
    // screen, no frame in between), so a frame lays the UI out once.
    void PollInput(float) override;
    void PrepareRender() override;
    // The layout pass alone (also run by Process).
    void UpdateLayout();

    // Graphics of the last layout pass in draw order.
    const std::vector<UIDrawItem>& DrawList() const { return drawList; }

    // The topmost graphic that takes a hit at a screen point, from the last layout pass.
    bool Raycast(Vec2 screenPoint, UIRaycastHit& hit) const;
    // Every graphic that takes a hit there, topmost first.
    void RaycastAll(Vec2 screenPoint, std::vector<UIRaycastHit>& hits) const;
    // The object a press at a screen point would go to now: the first object up the hierarchy from
    // the topmost hit graphic with a pointer-down handler, else with a click handler; nullptr when
    // nothing there takes a press. From the last layout pass, as Raycast.
    SceneObject* PressReceiver(Vec2 screenPoint) const;

    // Whether the pointer's last fed position was over a UI graphic that takes hits.
    bool IsPointerOverUIObject(int pointerId) const;
    // The same for any pointer fed in the last Process.
    bool IsPointerOverUIObject() const;
    // The event record of a pointer, or nullptr before it was first fed.
    const PointerEventData* GetPointerData(int pointerId) const;

    // The builder of the UI's draw data, with the UI font (set its fontFile before the first frame).
    UIGeometry& Geometry() { return geometry; }

    void RegisterCanvas(Canvas& canvas);
    // World-space labels (Text.h): added when enabled outside every canvas, removed when disabled.
    void RegisterWorldText(Text& text);
    void UnregisterWorldText(Text& text);
    // The registered world-space labels (tests).
    const std::vector<Ref<Text>>& WorldTexts() const { return worldTexts; }
    void SceneUnloading(Scene&) override {}

private:
    PointerEventData& DataFor(int pointerId);
    void ProcessPointer(const PointerState& state);
    void BeginPress(PointerEventData& data);
    void ProcessDrag(PointerEventData& data);
    void EndPress(PointerEventData& data);
    int HitIndex(Vec2 screenPoint, int below) const;

    void PruneWorldTexts();
    void ProcessPointers();

    // What the last PrepareRender layout was made from, to tell whether the next input stage can use it.
    bool renderLayoutKept = false;
    int64_t renderLayoutFrame = -1;
    uint64_t renderLayoutRevision = 0;
    Vec2 renderLayoutScreen{0};

    std::vector<Ref<Canvas>> canvases;
    std::vector<Ref<Text>> worldTexts;
    std::vector<Canvas*> roots;  // scratch of UpdateLayout
    bool scannedForCanvases = false;
    std::vector<UIDrawItem> drawList;
    UIGeometry geometry;
    std::vector<PointerState> pending;
    std::vector<PointerState> processing;
    std::function<void(std::vector<PointerState>&)> pointerSource;
    std::vector<std::unique_ptr<PointerEventData>> pointers;
    std::vector<int> lastFedPointers;
};

}  // namespace kest
