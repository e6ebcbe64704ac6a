/*
 * Checks where UI rectangles end up in screen pixels for different screen sizes, canvas scale
 * modes, anchors and pivots. A table of cases runs through one loop that builds a canvas with a
 * single element, lays it out and compares its rectangle and world position; separate tests cover
 * a scaled parent, the link between anchored position and Transform, and the search for the root
 * canvas. After changing fields, the tests call events->UpdateLayout() before they read a screen
 * rectangle. Screen coordinates start at the bottom left with y upwards, and a Rect holds its
 * lower left corner followed by width and height.
 */
#include <gtest/gtest.h>

#include "UITestScene.h"
#include "runtime/core/Transform.h"

using namespace kest;
using kest::test::UITestScene;

namespace {

struct LayoutCase {
    const char* what;
    Vec2 screen;
    CanvasScaleMode mode;
    // 0 follows the screen's width, 1 its height, and values between blend the two ratios to the
    // reference size of 1080 x 1920.
    float match;  // or the constant scale factor
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expected;  // screen pixels
};

// Positions and sizes are in canvas units and multiplied by the canvas scale. In the half-way case
// the ratios are 2160 / 1080 = 2 and 960 / 1920 = 0.5, and the blend is geometric: the scale is 1,
// where a plain mean would give 1.25. With stretched anchors, sizeDelta is added to the parent's
// size, so -20 leaves 2140 x 940, inset by 10 on each side. In the last case the bottom pivot puts
// the lower edge at 1920 x 0.5 + 40 = 1000.
const LayoutCase layoutCases[] = {
    {"centred at the reference size",
     {1080, 1920},
     CanvasScaleMode::ScaleWithScreenSize,
     0,
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {100, 100},
     {490, 910, 100, 100}},
    {"half-size screen halves everything",
     {540, 960},
     CanvasScaleMode::ScaleWithScreenSize,
     0,
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {100, 100},
     {245, 455, 50, 50}},
    {"match width on a wide screen scales by 2",
     {2160, 1920},
     CanvasScaleMode::ScaleWithScreenSize,
     0,
     {0, 0},
     {0, 0},
     {0, 0},
     {10, 20},
     {100, 50},
     {20, 40, 200, 100}},
    {"match height keeps 1 and anchors top right",
     {2160, 1920},
     CanvasScaleMode::ScaleWithScreenSize,
     1,
     {1, 1},
     {1, 1},
     {1, 1},
     {-10, -10},
     {100, 100},
     {2050, 1810, 100, 100}},
    {"half-way match of 2x width and half height is 1; stretch with inset",
     {2160, 960},
     CanvasScaleMode::ScaleWithScreenSize,
     0.5f,
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {0, 0},
     {-20, -20},
     {10, 10, 2140, 940}},
    {"constant pixel size 2, anchored top left",
     {1000, 800},
     CanvasScaleMode::ConstantPixelSize,
     2,
     {0, 1},
     {0, 1},
     {0, 1},
     {5, -5},
     {50, 50},
     {10, 690, 100, 100}},
    {"horizontal stretch with bottom pivot",
     {1080, 1920},
     CanvasScaleMode::ScaleWithScreenSize,
     0,
     {0, 0.5f},
     {1, 0.5f},
     {0.5f, 0},
     {0, 40},
     {0, 100},
     {0, 1000, 1080, 100}},
};

class RectLayoutTest : public UITestScene {};

TEST_F(RectLayoutTest, AnchorsPivotsAndReferenceScaling) {
    for (const LayoutCase& c : layoutCases) {
        SCOPED_TRACE(c.what);
        rt.screen.SetSize(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
        Canvas& canvas = MakeCanvas("canvas");
        canvas.scaleMode = c.mode;
        // The match column has two meanings, so the mode decides which canvas field receives it.
        if (c.mode == CanvasScaleMode::ConstantPixelSize)
            canvas.scaleFactor = c.match;
        else
            canvas.matchWidthOrHeight = c.match;
        SceneObject& o = rt.CreateObject("e", &canvas.GetTransform());
        RectTransform& r = o.AddComponent<RectTransform>();
        r.anchorMin = c.anchorMin;
        r.anchorMax = c.anchorMax;
        r.pivot = c.pivot;
        r.anchoredPosition = c.anchoredPosition;
        r.sizeDelta = c.sizeDelta;
        events->UpdateLayout();

        const Rect got = r.ScreenRect();
        EXPECT_NEAR(got.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(got.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(got.width, c.expected.width, 1e-3f);
        EXPECT_NEAR(got.height, c.expected.height, 1e-3f);
        // World positions of UI objects are screen pixels: the pivot's position.
        const Vec3 world = o.GetTransform().Position();
        // In the top-left case the pivot (0, 1) of the rectangle at (10, 690), 100 high, lies at
        // (10, 790), which is 5 units x 2 from the left and top edges of the 800 px screen.
        EXPECT_NEAR(world.x, c.expected.x + c.pivot.x * c.expected.width, 1e-3f);
        EXPECT_NEAR(world.y, c.expected.y + c.pivot.y * c.expected.height, 1e-3f);
        // The canvas goes at once, so the next case is laid out without leftovers from this one.
        rt.DestroyImmediate(canvas.GetSceneObject());
    }
}

TEST_F(RectLayoutTest, ChildAnchorsFollowAScaledParent) {
    Canvas& canvas = MakeCanvas("canvas");
    SceneObject& p = rt.CreateObject("parent", &canvas.GetTransform());
    RectTransform& parent = p.AddComponent<RectTransform>();
    parent.sizeDelta = {400, 400};
    SceneObject& c = rt.CreateObject("child", &p.GetTransform());
    RectTransform& child = c.AddComponent<RectTransform>();
    child.anchorMin = child.anchorMax = Vec2(1, 0);  // the parent's bottom-right corner
    child.sizeDelta = {10, 10};

    events->UpdateLayout();
    // The parent is centred on 1080 x 1920 and spans 340 to 740 by 760 to 1160. Its bottom-right
    // corner is (740, 760), and the child's 10 units are centred on it.
    EXPECT_EQ(child.ScreenRect(), (Rect{735, 755, 10, 10}));

    p.GetTransform().SetLocalScale({2, 2, 1});
    events->UpdateLayout();
    // The parent doubles around its centre, which moves the corner to (940, 560). The child takes
    // on the same scale, so it is 20 wide and starts 10 before the corner on both axes.
    EXPECT_EQ(parent.ScreenRect(), (Rect{140, 560, 800, 800}));
    EXPECT_EQ(child.ScreenRect(), (Rect{930, 550, 20, 20}));
}

TEST_F(RectLayoutTest, AnchoredPositionAndTransformAreOneValue) {
    Canvas& canvas = MakeCanvas("canvas");
    RectTransform& r = MakeRect("e", canvas.GetTransform(), {100, 100, 50, 50});
    events->UpdateLayout();
    Transform& t = r.GetTransform();
    const Vec3 before = t.LocalPosition();

    // A Transform moved directly (a tween, a flying coin) is read back as an anchored position.
    t.SetLocalPosition(before + Vec3(30, -10, 0));
    events->UpdateLayout();
    // The move is added to the old anchored position: 100 + 30 and 100 - 10. Without this
    // read-back, the layout would put the object back where it was.
    EXPECT_EQ(r.anchoredPosition, Vec2(130, 90));
    EXPECT_EQ(r.ScreenRect(), (Rect{130, 90, 50, 50}));

    // SetAnchoredPosition moves the Transform at once, before any layout.
    r.SetAnchoredPosition({0, 0});
    // The starting position belonged to (100, 100), so anchored zero lies 100 lower on both axes,
    // wherever the earlier move had taken the object.
    EXPECT_EQ(t.LocalPosition(), before - Vec3(100, 100, 0));
}

TEST_F(RectLayoutTest, RootCanvasIsFoundFromAnyObject) {
    Canvas& root = MakeCanvas("root");
    Canvas& nested = MakeCanvas("nested", 0, &root.GetTransform());
    SceneObject& leaf = rt.CreateObject("leaf", &nested.GetTransform());
    EXPECT_EQ(Canvas::FindRootCanvas(leaf), &root);
    // FindCanvas stops at the nearest canvas above the object, while FindRootCanvas goes on to the
    // topmost one.
    EXPECT_EQ(Canvas::FindCanvas(leaf), &nested);
    EXPECT_EQ(&nested.RootCanvas(), &root);
    EXPECT_TRUE(root.IsRootCanvas());
    EXPECT_FALSE(nested.IsRootCanvas());
    SceneObject& loose = rt.CreateObject("loose");
    // An object with no canvas above it gives null, so callers have to allow for that.
    EXPECT_EQ(Canvas::FindRootCanvas(loose), nullptr);
}

}  // namespace
