#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UITestScene.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Graphic.h"

using namespace kest;
using kest::test::UITestScene;

namespace {

// Handler components have no reference to the fixture, so they reach the running test's log
// through this pointer. TearDown clears it because the log, a member of the derived fixture, is
// destroyed before the scene held by the base class.
std::vector<std::string>* journal = nullptr;

// Records every pointer event it gets, as "name:event".
struct Recorder : Component, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler {
    void Note(const char* e) {
        if (journal) journal->push_back(GetSceneObject().Name() + ":" + e);
    }
    // Keeps the address of the event data and not a copy, so that a test can watch the same record
    // change in later frames.
    void OnPointerDown(PointerEventData& d) override {
        Note("down");
        press = &d;
    }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData&) override { Note("click"); }
    PointerEventData* press = nullptr;
};

// Handles drags but no pointer events, so a press on a child can go to the child while the drag
// goes to this object. The "list:" prefix is fixed and does not depend on the object's name.
struct DragRecorder : Component, IBeginDragHandler, IDragHandler, IEndDragHandler {
    void OnBeginDrag(PointerEventData&) override { journal->push_back("list:begin"); }
    void OnDrag(PointerEventData& d) override { journal->push_back("list:drag"), lastDelta = d.delta; }
    void OnEndDrag(PointerEventData&) override { journal->push_back("list:end"); }
    Vec2 lastDelta{0};
};

class UIEventSystemTest : public UITestScene {
protected:
    void SetUp() override { journal = &log; }
    void TearDown() override { journal = nullptr; }
    // Moves the events out and leaves the same vector empty, so journal stays valid and the next
    // phase of a test starts from nothing.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
    std::vector<std::string> log;
};
using V = std::vector<std::string>;

TEST_F(UIEventSystemTest, TopmostGraphicTakesTheHit) {
    // Created first, but drawn above the other canvas by its sort order.
    Canvas& overlay = MakeCanvas("overlay", 5);
    // The popup spans 400 to 500 on both axes, so (450, 450) lies in all three images, while (350,
    // 350) lies only in front and back.
    Image& popup = MakeImage("popup", overlay.GetTransform(), {400, 400, 100, 100});
    Canvas& canvas = MakeCanvas("canvas", 0);
    MakeImage("back", canvas.GetTransform(), {0, 0, 1080, 1920});
    Image& front = MakeImage("front", canvas.GetTransform(), {300, 300, 300, 300});

    EXPECT_EQ(HitName({450, 450}), "popup");
    EXPECT_EQ(HitName({350, 350}), "front") << "later siblings draw on top";
    EXPECT_EQ(HitName({50, 50}), "back");

    // An order of -1 puts the overlay below the other canvas's 0, so front wins at the same point.
    overlay.sortingOrder = -1;
    EXPECT_EQ(HitName({450, 450}), "front");

    front.raycastTarget = false;
    EXPECT_EQ(HitName({350, 350}), "back");
    // The overlay goes back on top after this, so a hit on back shows that a disabled graphic is
    // skipped and not merely outsorted. Front is still no raycast target.
    popup.SetEnabled(false);
    overlay.sortingOrder = 5;
    EXPECT_EQ(HitName({450, 450}), "back");
    popup.GetSceneObject().SetActive(false);
    EXPECT_EQ(HitName({450, 450}), "back");
}

TEST_F(UIEventSystemTest, NestedCanvasThatOverridesSortingDrawsAboveLaterSiblings) {
    Canvas& canvas = MakeCanvas("canvas");
    Canvas& nested = MakeCanvas("nested", 3, &canvas.GetTransform());
    nested.overrideSorting = true;
    RectTransform& nestedRect = nested.GetRectTransform();
    // Anchors at 0 and 1 with no size delta stretch the nested canvas over its parent, so both
    // images cover the same 200 x 200 area.
    nestedRect.anchorMin = Vec2(0);
    nestedRect.anchorMax = Vec2(1);
    nestedRect.sizeDelta = Vec2(0);
    MakeImage("inNested", nested.GetTransform(), {0, 0, 200, 200});
    MakeImage("later", canvas.GetTransform(), {0, 0, 200, 200});
    EXPECT_EQ(HitName({10, 10}), "inNested");
    // Without the override the order of 3 no longer counts, and the later sibling draws on top.
    nested.overrideSorting = false;
    EXPECT_EQ(HitName({10, 10}), "later");
}

TEST_F(UIEventSystemTest, CanvasGroupsGateHitsAndNest) {
    Canvas& canvas = MakeCanvas("canvas");
    MakeImage("back", canvas.GetTransform(), {0, 0, 1080, 1920});
    // Neither panel nor inner has a graphic of its own, so the groups on them are tested purely
    // through the button below.
    RectTransform& panel = MakeRect("panel", canvas.GetTransform(), {0, 0, 500, 500});
    CanvasGroup& outer = panel.GetSceneObject().AddComponent<CanvasGroup>();
    RectTransform& inner = MakeRect("inner", panel.GetTransform(), {0, 0, 500, 500});
    MakeImage("button", inner.GetTransform(), {100, 100, 100, 100});
    EXPECT_EQ(HitName({150, 150}), "button");

    outer.blocksRaycasts = false;
    EXPECT_EQ(HitName({150, 150}), "back") << "a non-blocking group is transparent to hits";

    CanvasGroup& innerGroup = inner.GetSceneObject().AddComponent<CanvasGroup>();
    EXPECT_EQ(HitName({150, 150}), "back") << "nested groups AND the flag";
    // Resolving now stops at the inner group, so the outer group's false no longer reaches the
    // button.
    innerGroup.ignoreParentGroups = true;
    EXPECT_EQ(HitName({150, 150}), "button");

    // Alphas multiply down to the graphic.
    innerGroup.ignoreParentGroups = false;
    // Parent groups must count again here: 0.5 x 0.5 gives 0.25, where the inner group alone would
    // give 0.5. The button is drawn last, hence the back of the draw list.
    outer.alpha = 0.5f;
    innerGroup.alpha = 0.5f;
    events->UpdateLayout();
    EXPECT_FLOAT_EQ(events->DrawList().back().alpha, 0.25f);
    EXPECT_FLOAT_EQ(CanvasGroup::Resolve(inner.GetSceneObject()).alpha, 0.25f);
}

TEST_F(UIEventSystemTest, ClickNeedsDownAndUpOnTheSameObject) {
    Canvas& canvas = MakeCanvas("canvas");
    MakeImage("a", canvas.GetTransform(), {0, 0, 100, 100}).GetSceneObject().AddComponent<Recorder>();
    MakeImage("b", canvas.GetTransform(), {200, 0, 100, 100}).GetSceneObject().AddComponent<Recorder>();

    Press({50, 50});
    Release({60, 60});
    EXPECT_EQ(Take(), (V{"a:down", "a:up", "a:click"}));

    // The up event goes to the object that was pressed, not to the one under the pointer, so b
    // records nothing.
    Press({50, 50});
    Hold({250, 50});
    Release({250, 50});
    EXPECT_EQ(Take(), (V{"a:down", "a:up"})) << "released over another object: no click";

    Press({500, 500});
    Release({50, 50});
    EXPECT_EQ(Take(), V{}) << "pressed over nothing";
}

TEST_F(UIEventSystemTest, HandlersAreFoundUpTheHierarchy) {
    Canvas& canvas = MakeCanvas("canvas");
    RectTransform& card = MakeRect("card", canvas.GetTransform(), {0, 0, 300, 300});
    card.GetSceneObject().AddComponent<Recorder>();
    // The icon has the graphic but no handler, and the card has the handler but no graphic: the
    // hit on the icon is passed up to the card.
    MakeImage("icon", card.GetTransform(), {10, 10, 50, 50});
    Press({20, 20});
    Release({20, 20});
    EXPECT_EQ(Take(), (V{"card:down", "card:up", "card:click"}));
}

TEST_F(UIEventSystemTest, PressRecordFollowsThePointerUntilRelease) {
    Canvas& canvas = MakeCanvas("canvas");
    Recorder& area = MakeImage("area", canvas.GetTransform(), {0, 0, 1080, 1920})
                         .GetSceneObject()
                         .AddComponent<Recorder>();
    Press({100, 100});
    ASSERT_NE(area.press, nullptr);
    const PointerEventData* press = area.press;
    Hold({130, 90});
    Hold({160, 80});
    EXPECT_EQ(press->position, Vec2(160, 80));
    // The delta covers the last frame only, from (130, 90) to (160, 80), while pressPosition stays
    // where the press began.
    EXPECT_EQ(press->delta, Vec2(30, -10));
    EXPECT_EQ(press->pressPosition, Vec2(100, 100));
    EXPECT_TRUE(press->pressed);

    // A pointer that stops being held without an up edge is released.
    Frame({160, 80}, false, false, false);
    EXPECT_EQ(Take(), (V{"area:down", "area:up", "area:click"}));
    EXPECT_FALSE(press->pressed);
}

TEST_F(UIEventSystemTest, DraggingTheListUnderAButtonCancelsTheClick) {
    Canvas& canvas = MakeCanvas("canvas");
    RectTransform& list = MakeRect("list", canvas.GetTransform(), {0, 0, 500, 500});
    DragRecorder& drag = list.GetSceneObject().AddComponent<DragRecorder>();
    MakeImage("item", list.GetTransform(), {0, 0, 100, 100}).GetSceneObject().AddComponent<Recorder>();

    Press({50, 50});
    Hold({52, 50});  // under the threshold
    // Now 20 units from the press, the drag begins: the item gets its up without a click, then the
    // list gets begin and its first drag in the same frame.
    Hold({50, 70});
    Hold({50, 75});
    Release({50, 75});
    EXPECT_EQ(Take(), (V{"item:down", "item:up", "list:begin", "list:drag", "list:drag", "list:end"}));
    // The last move runs from (50, 70) to (50, 75). The release adds an end but no second up for
    // the item.
    EXPECT_EQ(drag.lastDelta, Vec2(0, 5));
}

TEST_F(UIEventSystemTest, ButtonClicksOnlyWhenInteractable) {
    Canvas& canvas = MakeCanvas("canvas");
    Image& image = MakeImage("button", canvas.GetTransform(), {0, 0, 100, 100});
    Button& button = image.GetSceneObject().AddComponent<Button>();
    CanvasGroup& group = canvas.GetSceneObject().AddComponent<CanvasGroup>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });

    Press({50, 50});
    EXPECT_EQ(image.tint, button.pressedColor);
    Release({50, 50});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(image.tint, button.normalColor);

    group.interactable = false;
    // Runs a frame without a press, so that the tint can follow the group's change before it is
    // read.
    rt.Step();
    EXPECT_EQ(image.tint, button.disabledColor);
    Press({50, 50});
    Release({50, 50});
    EXPECT_EQ(clicks, 1) << "a non-interactable group stops clicks";

    group.interactable = true;
    // The two flags are swapped to show that the button's own flag is enough to stop a click.
    button.interactable = false;
    Press({50, 50});
    Release({50, 50});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button.IsInteractable());
}

// A click pops the button (its scale swells, then settles back to what it was within the punch's
// length); a second click mid-pop settles to the same scale, and a refused click does not pop.
TEST_F(UIEventSystemTest, AClickPopsTheButtonAndItSettlesToItsOwnScale) {
    Canvas& canvas = MakeCanvas("canvas");
    Image& image = MakeImage("button", canvas.GetTransform(), {0, 0, 100, 100});
    Button& button = image.GetSceneObject().AddComponent<Button>();
    Transform& t = button.GetTransform();
    t.SetLocalScale(Vec3(2));
    Press({50, 50});
    Release({50, 50});
    rt.Step();
    EXPECT_GT(t.LocalScale().x, 2.0f);
    Press({50, 50});
    Release({50, 50});
    rt.RunFrames(int(button.clickPunchSeconds * 60) + 2);
    EXPECT_EQ(t.LocalScale(), Vec3(2));
    button.interactable = false;
    Press({50, 50});
    Release({50, 50});
    rt.Step();
    EXPECT_EQ(t.LocalScale(), Vec3(2));
}

// The input stage reuses the last frame's layout only while nothing changed in between: a rectangle
// moved, an object made or shown between two frames is where it now is for the next press.
TEST_F(UIEventSystemTest, InputStageSeesWhatChangedBetweenFrames) {
    Canvas& canvas = MakeCanvas("canvas");
    Image& moved = MakeImage("moved", canvas.GetTransform(), {0, 0, 100, 100});
    moved.GetSceneObject().AddComponent<Recorder>();
    rt.Step();

    moved.GetRectTransform().SetAnchoredPosition({500, 500});
    Press({550, 550});
    Release({550, 550});
    EXPECT_EQ(Take(), (V{"moved:down", "moved:up", "moved:click"}));

    Image& added = MakeImage("added", canvas.GetTransform(), {500, 500, 100, 100});
    added.GetSceneObject().AddComponent<Recorder>();
    Press({550, 550});
    EXPECT_EQ(Take(), (V{"added:down"}));
    Release({550, 550});
    added.GetSceneObject().SetActive(false);
    Take();
    Press({550, 550});
    EXPECT_EQ(Take(), (V{"moved:down"}));
}

TEST_F(UIEventSystemTest, PointerOverUIAndEmptyGraphic) {
    Canvas& canvas = MakeCanvas("canvas");
    RectTransform& area = MakeRect("touchArea", canvas.GetTransform(), {0, 0, 200, 200});
    EmptyGraphic& g = area.GetSceneObject().AddComponent<EmptyGraphic>();
    EXPECT_FALSE(g.Draws());

    // Only pointer 3 is fed, and the query without an id counts it too. The graphic draws nothing
    // but still takes the hit.
    Frame({100, 100}, false, false, false, 3);
    EXPECT_TRUE(events->IsPointerOverUIObject(3));
    EXPECT_TRUE(events->IsPointerOverUIObject());
    EXPECT_FALSE(events->IsPointerOverUIObject(0)) << "a pointer that was not fed";
    Frame({500, 500}, false, false, false, 3);
    EXPECT_FALSE(events->IsPointerOverUIObject(3));
    EXPECT_FALSE(events->IsPointerOverUIObject());
}

TEST_F(UIEventSystemTest, RotatedRectangleIsHitByItsShapeNotItsBounds) {
    Canvas& canvas = MakeCanvas("canvas");
    SceneObject& o = rt.CreateObject("diamond", &canvas.GetTransform());
    RectTransform& r = o.AddComponent<RectTransform>();
    r.sizeDelta = {100, 100};
    o.AddComponent<Image>();
    o.GetTransform().SetLocalEulerAngles({0, 0, 45});
    // The square is centred on the 1080 x 1920 screen. Turned by 45 degrees, its corners reach 50
    // x sqrt(2), about 70.7, along the axes, so (65, 0) is inside. A point is in the diamond while
    // |x| + |y| stays within 70.7; (45, 45) gives 90, although it lies within the bounds.
    const Vec2 centre(540, 960);
    EXPECT_EQ(HitName(centre + Vec2(65, 0)), "diamond");  // inside the corner pointing right
    EXPECT_EQ(HitName(centre + Vec2(45, 45)), "none");    // inside the bounds, outside the shape
}

}  // namespace
