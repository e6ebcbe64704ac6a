#include "runtime/ui/UIEventSystem.h"

#include "runtime/core/StableSort.h"

#include <algorithm>
#include <exception>

#include "runtime/core/Log.h"
#include "runtime/core/Transform.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Text.h"

namespace kest {
namespace {

SceneObject* ParentObject(SceneObject& o) {
    Transform* p = o.GetTransform().Parent();
    return p ? &p->GetSceneObject() : nullptr;
}

template <typename I>
bool HasHandler(SceneObject& o) {
    for (const auto& c : o.Components())
        if (c->IsActiveAndEnabled() && dynamic_cast<I*>(c.get())) return true;
    return false;
}

// The first object from `start` upwards with an active, enabled implementer of I.
template <typename I>
SceneObject* FindHandlerObject(SceneObject* start) {
    for (SceneObject* o = start; o; o = ParentObject(*o))
        if (HasHandler<I>(*o)) return o;
    return nullptr;
}

// Calls every active, enabled implementer of I on the object, in component order. The components are
// taken as Refs first, so a handler may add or destroy components while the others are called.
template <typename I, typename Call>
bool Execute(SceneObject* object, Call&& call) {
    // The result says whether a target was found, not whether one ran: a target that is skipped or
    // throws still counts.
    if (!object) return false;
    std::vector<Ref<Component>> targets;
    for (const auto& c : object->Components())
        if (c->IsActiveAndEnabled() && dynamic_cast<I*>(c.get())) targets.emplace_back(c.get());
    for (const auto& ref : targets) {
        Component* c = ref.Get();
        // Checked again because a handler called earlier in this loop may have destroyed or
        // disabled this component.
        if (!c || !c->IsActiveAndEnabled()) continue;
        // Each call has its own try block, so one throwing handler neither stops the others nor
        // leaves the caller's press state half updated.
        try {
            call(*dynamic_cast<I*>(c));
        } catch (const std::exception& e) {
            Log::Error(Str("Exception in a pointer handler on '", c->Name(), "': ", e.what()));
        } catch (...) {
            Log::Error(Str("Unknown exception in a pointer handler on '", c->Name(), "'"));
        }
    }
    return !targets.empty();
}

}  // namespace

UIEventSystem* UIEventSystem::Current() {
    if (!Runtime::HasCurrent()) return nullptr;
    return Runtime::Current().GetSystem<UIEventSystem>();
}

void UIEventSystem::RegisterCanvas(Canvas& canvas) {
    // A canvas listed twice would be laid out twice and put its graphics in the draw list twice,
    // so a repeated registration does nothing.
    for (const auto& c : canvases)
        if (c.Get() == &canvas) return;
    canvases.emplace_back(&canvas);
}

void UIEventSystem::RegisterWorldText(Text& text) {
    for (const auto& t : worldTexts)
        if (t.Get() == &text) return;
    worldTexts.emplace_back(&text);
}

void UIEventSystem::UnregisterWorldText(Text& text) {
    std::erase_if(worldTexts, [&](const Ref<Text>& t) { return t.Get() == &text; });
}

// Destroyed labels, and labels that were moved below a canvas after they were enabled, leave the list.
void UIEventSystem::PruneWorldTexts() {
    std::erase_if(worldTexts,
                  [](const Ref<Text>& t) { return !t || Canvas::FindCanvas(t->GetSceneObject()); });
}

void UIEventSystem::Feed(const PointerState& state) {
    pending.push_back(state);
}

void UIEventSystem::UpdateLayout() {
    // The scan runs once, but the flag is set only when a runtime exists, so a call without one
    // leaves the scan for a later pass. Canvases and labels that have already registered
    // themselves are filtered out by the Register methods.
    if (!scannedForCanvases && Runtime::HasCurrent()) {
        scannedForCanvases = true;
        for (Canvas* c : Runtime::Current().FindComponents<Canvas>()) RegisterCanvas(*c);
        for (Text* t : Runtime::Current().FindComponents<Text>())
            if (t->IsActiveAndEnabled() && !Canvas::FindCanvas(t->GetSceneObject())) RegisterWorldText(*t);
    }
    // Dead references must go first: the loop below dereferences each entry without a null check.
    std::erase_if(canvases, [](const Ref<Canvas>& c) { return !c; });

    roots.clear();
    for (const auto& ref : canvases) {
        Canvas* c = ref.Get();
        if (c->IsActiveAndEnabled() && c->IsRootCanvas()) roots.push_back(c);
    }
    // The sort is stable, so roots with equal sorting order keep their registration order and do
    // not swap places between frames.
    StableSort(roots.begin(), roots.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });

    drawList.clear();
    const Vec2 screen = UILayout::ScreenSize();
    for (Canvas* root : roots) UILayout::LayoutCanvas(*root, screen, &drawList);

    // Nested canvases that override sorting interleave with the roots: order by sort order, keeping
    // hierarchy order among equals. Usually the list is in order already.
    const auto bySort = [](const UIDrawItem& a, const UIDrawItem& b) {
        // For example, a root of order 0 with a nested canvas of order 5, followed by a root of
        // order 1, gives 0, 5, 1; sorting makes it 0, 1, 5.
        return a.sortingOrder < b.sortingOrder;
    };
    if (!std::is_sorted(drawList.begin(), drawList.end(), bySort))
        StableSort(drawList.begin(), drawList.end(), bySort);
}

// Walks the draw list backwards from the item before `below`, so the first match is the topmost
// one under that index. The cheap flag, bounding box and clip tests come before the inverse
// transform and the graphic's own test. Returns -1 when nothing is hit.
int UIEventSystem::HitIndex(Vec2 p, int below) const {
    for (int i = below - 1; i >= 0; --i) {
        const UIDrawItem& item = drawList[static_cast<size_t>(i)];
        if (!item.blocksRaycasts || item.degenerate) continue;
        const Rect& b = item.screenBounds;
        if (p.x < b.x || p.x > b.xMax() || p.y < b.y || p.y > b.yMax()) continue;
        if (item.clipped && !item.clip.Contains(p)) continue;
        // The offset is undone in screen space before the linear part. For an item scaled by 2 and
        // moved to (100, 50), the point (120, 60) becomes (20, 10) and then the local point (10,
        // 5).
        const Vec2 d = p + item.inverseOffset;
        const Vec2 local = item.inverseLinear[0] * d.x + item.inverseLinear[1] * d.y;
        const Rect& r = item.localRect;
        // The screen box of a rotated item is larger than the item, so the exact test is made in
        // local space. Edges count as inside.
        if (local.x < r.x || local.x > r.xMax() || local.y < r.y || local.y > r.yMax()) continue;
        const Graphic* g = item.graphic.Get();
        // The list may be older than the scene: a handler run for an earlier pointer can have
        // disabled or destroyed the graphic since the layout pass.
        if (!g || !g->raycastTarget || !g->IsActiveAndEnabled() || !g->HitsLocalPoint(local)) continue;
        return i;
    }
    return -1;
}

bool UIEventSystem::Raycast(Vec2 screenPoint, UIRaycastHit& hit) const {
    const int i = HitIndex(screenPoint, static_cast<int>(drawList.size()));
    if (i < 0) {
        hit = {};
        return false;
    }
    const UIDrawItem& item = drawList[static_cast<size_t>(i)];
    hit.graphic = item.graphic;
    // HitIndex returns only items whose graphic is alive, so the reference can be followed without
    // a check.
    hit.object = &item.graphic->GetSceneObject();
    hit.sortingOrder = item.sortingOrder;
    return true;
}

void UIEventSystem::RaycastAll(Vec2 screenPoint, std::vector<UIRaycastHit>& hits) const {
    hits.clear();
    // Passing the last hit as the new upper bound continues just beneath it. With hits at 7 and 3,
    // the calls return 7, 3 and then -1.
    for (int i = HitIndex(screenPoint, static_cast<int>(drawList.size())); i >= 0;
         i = HitIndex(screenPoint, i)) {
        const UIDrawItem& item = drawList[static_cast<size_t>(i)];
        hits.push_back({item.graphic, &item.graphic->GetSceneObject(), item.sortingOrder});
    }
}

SceneObject* UIEventSystem::PressReceiver(Vec2 screenPoint) const {
    UIRaycastHit hit;
    if (!Raycast(screenPoint, hit)) return nullptr;
    SceneObject* object = hit.object.Get();
    if (SceneObject* press = FindHandlerObject<IPointerDownHandler>(object)) return press;
    return FindHandlerObject<IPointerClickHandler>(object);
}

PointerEventData& UIEventSystem::DataFor(int pointerId) {
    for (auto& p : pointers)
        if (p->pointerId == pointerId) return *p;
    // Records are allocated one by one so that their addresses hold while the vector grows; the
    // process methods and the handlers work on references to them.
    pointers.push_back(std::make_unique<PointerEventData>());
    pointers.back()->pointerId = pointerId;
    return *pointers.back();
}

const PointerEventData* UIEventSystem::GetPointerData(int pointerId) const {
    for (const auto& p : pointers)
        if (p->pointerId == pointerId) return p.get();
    return nullptr;
}

bool UIEventSystem::IsPointerOverUIObject(int pointerId) const {
    // A record outlives its pointer's input and keeps its last hit object, so a pointer missing
    // from the last Process must be ruled out first.
    if (std::find(lastFedPointers.begin(), lastFedPointers.end(), pointerId) == lastFedPointers.end())
        return false;
    const PointerEventData* d = GetPointerData(pointerId);
    return d && d->hitObject;
}

bool UIEventSystem::IsPointerOverUIObject() const {
    for (int id : lastFedPointers)
        if (IsPointerOverUIObject(id)) return true;
    return false;
}

void UIEventSystem::PrepareRender() {
    UpdateLayout();
    if (Runtime::HasCurrent()) {
        renderLayoutKept = true;
        renderLayoutFrame = Runtime::Current().time.frameCount;
        renderLayoutRevision = Runtime::SceneRevision();
        renderLayoutScreen = UILayout::ScreenSize();
    }
    RenderSystem* rs = RenderSystem::Current();
    if (!rs || !rs->Backend().DrawsUi()) return;
    geometry.Build(drawList, rs->UiList());
    PruneWorldTexts();
    geometry.BuildWorldTexts(worldTexts, rs->UiList());
}

void UIEventSystem::Process() {
    UpdateLayout();
    ProcessPointers();
}

void UIEventSystem::PollInput(float) {
    // Between the last frame's PrepareRender and this input stage only the end of that frame and the
    // host ran; if they changed nothing the layout reads, that layout is this one.
    const bool fresh = renderLayoutKept && Runtime::HasCurrent() &&
                       Runtime::Current().time.frameCount == renderLayoutFrame + 1 &&
                       Runtime::SceneRevision() == renderLayoutRevision &&
                       UILayout::ScreenSize() == renderLayoutScreen;
    renderLayoutKept = false;
    if (!fresh) UpdateLayout();
    ProcessPointers();
}

void UIEventSystem::ProcessPointers() {
    processing.clear();
    processing.swap(pending);
    if (pointerSource) pointerSource(processing);
    lastFedPointers.clear();
    for (const PointerState& state : processing) {
        lastFedPointers.push_back(state.pointerId);
        ProcessPointer(state);
    }
}

void UIEventSystem::ProcessPointer(const PointerState& state) {
    PointerEventData& d = DataFor(state.pointerId);
    d.delta = d.hasPosition ? state.position - d.position : Vec2(0);
    d.position = state.position;
    d.hasPosition = true;

    UIRaycastHit hit;
    Raycast(state.position, hit);
    d.hitGraphic = hit.graphic;
    d.hitObject = hit.object;
    // The wheel scrolls the nearest scroll handler at or above what the pointer is over.
    d.scrollDelta = state.scroll;
    if (state.scroll != 0)
        Execute<IScrollHandler>(FindHandlerObject<IScrollHandler>(hit.object.Get()),
                                [&](IScrollHandler& h) { h.OnScroll(d); });

    // A new press while the previous one was never reported up: end the old press first.
    if (state.down && d.pressed) EndPress(d);
    if (state.down)
        BeginPress(d);
    else if (d.pressed)
        ProcessDrag(d);
    // Released without an up edge (input lost, window left): end the press as a release here.
    if (state.up || (d.pressed && !state.held && !state.down)) EndPress(d);
}

void UIEventSystem::BeginPress(PointerEventData& d) {
    d.pressed = true;
    d.dragging = false;
    d.eligibleForClick = true;
    d.pressPosition = d.position;
    d.delta = Vec2(0);
    d.pressFrame = Runtime::HasCurrent() ? Runtime::Current().time.frameCount : 0;
    SceneObject* hit = d.hitObject.Get();
    d.rawPointerPress = hit;
    d.pointerPress = nullptr;
    d.pointerDrag = nullptr;
    // A press over nothing still counts as pressed, but with no targets; the following drag and
    // release then send no events.
    if (!hit) return;

    SceneObject* press = FindHandlerObject<IPointerDownHandler>(hit);
    // Looked up before the down handlers run, so a handler that changes the hierarchy cannot redirect it.
    SceneObject* drag = FindHandlerObject<IDragHandler>(hit);
    SceneObject* click = FindHandlerObject<IPointerClickHandler>(hit);
    // An object with only a click handler becomes the press target too, though it gets no pointer
    // down. EndPress compares the release against this object.
    d.pointerPress = press ? press : click;
    d.pointerDrag = drag;
    if (press) Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
}

void UIEventSystem::ProcessDrag(PointerEventData& d) {
    SceneObject* drag = d.pointerDrag.Get();
    if (!drag) return;
    // Measured from the press position, not from the last frame, so slow movement adds up. With a
    // threshold of 10, a press at (100, 100) starts dragging at (106, 108), exactly 10 pixels
    // away.
    if (!d.dragging && glm::length(d.position - d.pressPosition) >= dragThreshold) {
        // Dragging something other than what took the press (a list under a button) releases the press
        // and cancels its click.
        SceneObject* press = d.pointerPress.Get();
        if (press && press != drag) {
            Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
            d.eligibleForClick = false;
            d.pointerPress = nullptr;
            d.rawPointerPress = nullptr;
        }
        d.dragging = true;
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
    }
    // Read again because the up or begin-drag handlers may have destroyed the object. The frame
    // that starts the drag also sends its first OnDrag, while a pointer that holds still sends
    // none.
    drag = d.pointerDrag.Get();
    if (d.dragging && drag && d.delta != Vec2(0))
        Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(d); });
}

void UIEventSystem::EndPress(PointerEventData& d) {
    SceneObject* press = d.pointerPress.Get();
    if (press) Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    SceneObject* hit = d.hitObject.Get();
    SceneObject* click = hit ? FindHandlerObject<IPointerClickHandler>(hit) : nullptr;
    press = d.pointerPress.Get();
    // The click receiver is looked up afresh under the release point and must be the press target
    // itself. If a child with only a pointer-down handler took the press, a click handler on its
    // parent is not called. Dragging the press target itself leaves the click possible.
    if (press && d.eligibleForClick && click == press)
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    SceneObject* drag = d.pointerDrag.Get();
    if (d.dragging && drag) Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    // Reset only after the last event, so that the up, click and end-drag handlers can still read
    // the press state.
    d.pressed = false;
    d.dragging = false;
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    d.pointerDrag = nullptr;
}

}  // namespace kest
