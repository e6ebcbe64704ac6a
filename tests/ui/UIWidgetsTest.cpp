#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "UITestScene.h"
#include "runtime/core/Log.h"
#include "runtime/core/Transform.h"
#include "runtime/ui/GridLayout.h"
#include "runtime/ui/ScrollView.h"
#include "runtime/ui/Text.h"

using namespace kest;
using kest::test::UITestScene;

namespace {

class UIWidgetsTest : public UITestScene {};

TEST_F(UIWidgetsTest, FillAmountIsKeptInRange) {
    Canvas& canvas = MakeCanvas("canvas");
    Image& bar = MakeImage("bar", canvas.GetTransform(), {0, 0, 200, 20});
    // Out-of-range input lands on the nearer end. NaN must become 0: a stored NaN would fail the
    // check, since it equals nothing, itself included.
    const struct {
        float in, stored;
    } cases[] = {{0.25f, 0.25f}, {1.5f, 1}, {-0.2f, 0}, {NAN, 0}, {INFINITY, 1}, {1, 1}, {0, 0}};
    for (const auto& c : cases) {
        bar.SetFillAmount(c.in);
        EXPECT_EQ(bar.FillAmount(), c.stored) << "set " << c.in;
    }

    bar.type = ImageType::Filled;
    // The amount stays 0.25 for the remaining checks; only method and origin change. The first one
    // relies on the default method being horizontal: 200 * 0.25 = 50 wide, flush right at x = 150.
    bar.SetFillAmount(0.25f);
    bar.fillOrigin = FillOrigin::Right;
    EXPECT_EQ(bar.FilledRect({0, 0, 200, 20}), (Rect{150, 0, 50, 20}));
    bar.fillMethod = FillMethod::Vertical;
    bar.fillOrigin = FillOrigin::Bottom;
    EXPECT_EQ(bar.FilledRect({0, 0, 200, 20}), (Rect{0, 0, 200, 5}));
    // A quarter of 360 degrees is 90, so 80 is covered and 100 is not.
    bar.fillMethod = FillMethod::Radial360;
    EXPECT_TRUE(bar.RadialCovers(80));
    EXPECT_FALSE(bar.RadialCovers(100));
}

TEST_F(UIWidgetsTest, TextIsSetFromACharacterBufferReusingItsCapacity) {
    Canvas& canvas = MakeCanvas("canvas");
    Text& label =
        MakeRect("label", canvas.GetTransform(), {0, 0, 200, 50}).GetSceneObject().AddComponent<Text>();
    const char digits[] = {'1', '2', '3', '4', '5', 'x', 'y'};  // no terminator
    // The count alone ends the text; reading on would pick up 'x' and 'y'.
    label.SetCharacters(digits, 5);
    EXPECT_EQ(label.GetText(), "12345");

    // This string and the later one are both 24 characters, so the second fits the capacity the
    // first one left. The short write in between must shrink the length but keep the buffer, or
    // the pointer comparison fails.
    label.SetText("a much longer label text");
    const char* storage = label.text.data();
    label.SetCharacters(digits, 3);
    EXPECT_EQ(label.GetText(), "123");
    label.SetText("a label of equal length!");
    EXPECT_EQ(label.text.data(), storage) << "rewriting within the capacity must not reallocate";

    // The capture has to exist before the failing call. A null buffer with a nonzero count clears
    // the label and logs an error naming its object.
    LogCapture cap;
    label.SetCharacters(nullptr, 4);
    EXPECT_EQ(label.GetText(), "");
    EXPECT_TRUE(
        cap.Contains(LogLevel::Error, "Text on 'label': SetCharacters was given no buffer for 4 characters"));
}

TEST_F(UIWidgetsTest, GridRebuildPlacesActiveChildrenAtOnce) {
    struct Case {
        GridConstraint constraint;
        int count;
        int expectedColumns;
    };
    // Flexible derives the columns from the width: 400 less 10 of padding leaves 390, where three
    // cells need 320 and four would need 430.
    for (const Case c :
         {Case{GridConstraint::FixedColumnCount, 2, 2}, Case{GridConstraint::Flexible, 0, 3}}) {
        Canvas& canvas = MakeCanvas("canvas");
        // A 400-wide grid hanging from the canvas's top-left corner.
        SceneObject& g = rt.CreateObject("grid", &canvas.GetTransform());
        RectTransform& rect = g.AddComponent<RectTransform>();
        // With the pivot at the top left, child positions count from that corner, so y is negative
        // going down.
        rect.anchorMin = rect.anchorMax = rect.pivot = Vec2(0, 1);
        rect.sizeDelta = {400, 300};
        GridLayout& grid = g.AddComponent<GridLayout>();
        grid.cellSize = {100, 100};
        grid.spacing = {10, 10};
        grid.padding = {5, 5, 5, 5};
        grid.constraint = c.constraint;
        grid.constraintCount = c.count;
        std::vector<RectTransform*> cells;
        for (int i = 0; i < 6; ++i) {
            cells.push_back(&MakeRect("cell", g.GetTransform(), {0, 0, 10, 10}));
            cells.back()->pivot = Vec2(0.5f);  // positions below are the cells' centres
        }
        cells[1]->GetSceneObject().SetActive(false);  // inactive cells take no slot

        grid.RebuildNow();
        EXPECT_EQ(grid.ColumnCount(), c.expectedColumns);
        int slot = 0;
        for (int i = 0; i < 6; ++i) {
            // The skip leaves slot unchanged, so cell 2 takes slot 1. With three columns cell 5
            // has slot 4, column 1, row 1, and its centre is at (165, -165).
            if (i == 1) continue;
            const int col = slot % c.expectedColumns, row = slot / c.expectedColumns;
            ++slot;
            // Read straight after the rebuild, without a frame: the Transform is already in place.
            const Vec3 p = cells[static_cast<size_t>(i)]->GetTransform().LocalPosition();
            EXPECT_FLOAT_EQ(p.x, 5 + col * 110 + 50) << "cell " << i;
            EXPECT_FLOAT_EQ(p.y, -(5 + row * 110 + 50)) << "cell " << i;
            EXPECT_EQ(cells[static_cast<size_t>(i)]->Size(), Vec2(100, 100));
        }
        // Both cases share one runtime, so this canvas goes before the next one of the same name
        // is made.
        rt.DestroyImmediate(canvas.GetSceneObject());
    }
}

TEST_F(UIWidgetsTest, ScrollViewNormalisedPositionMovesTheContent) {
    Canvas& canvas = MakeCanvas("canvas");
    RectTransform& view = MakeRect("view", canvas.GetTransform(), {100, 100, 300, 200});
    ScrollView& scroll = view.GetSceneObject().AddComponent<ScrollView>();
    view.GetSceneObject().AddComponent<RectMask>();
    view.GetSceneObject().AddComponent<Image>();  // the background that takes drags between rows
    SceneObject& c = rt.CreateObject("content", &view.GetTransform());
    RectTransform& content = c.AddComponent<RectTransform>();
    content.anchorMin = Vec2(0, 1);
    content.anchorMax = Vec2(1, 1);
    content.pivot = Vec2(0.5f, 1);
    content.sizeDelta = {0, 600};
    scroll.content = &content;
    MakeImage("row", content.GetTransform(), {0, 0, 300, 50});  // the content's bottom row

    scroll.SetVerticalNormalizedPosition(1);
    EXPECT_FLOAT_EQ(content.ScreenRect().yMax(), 300) << "top at the viewport's top";
    scroll.SetVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(content.ScreenRect().y, 100) << "bottom at the viewport's bottom";
    scroll.SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 0.5f, 1e-5f);

    // The viewport clips hits on content scrolled out of view.
    scroll.SetVerticalNormalizedPosition(1);
    EXPECT_EQ(HitName({150, 90}), "none");
    scroll.SetVerticalNormalizedPosition(0);
    EXPECT_EQ(HitName({150, 120}), "row");

    // Dragging moves the content, never past its ends.
    Press({150, 150});
    Hold({150, 170});
    Hold({150, 250});
    Release({150, 250});
    EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), 0) << "already at the bottom";
    Press({150, 250});
    Hold({150, 230});
    Hold({150, 130});
    Release({150, 130});
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 120.0f / 400.0f, 1e-4f);

    // The wheel over a row (a child of the scroll view) scrolls it: up shows what is above, down what
    // is below, never past either end; a wheel outside the viewport changes nothing.
    const auto wheel = [&](Vec2 p, float pixels) {
        events->Feed({0, p, false, false, false, pixels});
        rt.Step();
    };
    scroll.SetVerticalNormalizedPosition(0);
    wheel({150, 120}, 100);
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 0.25f, 1e-4f);
    wheel({150, 120}, -40);
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 0.15f, 1e-4f);
    wheel({150, 120}, 5000);
    EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), 1);
    wheel({50, 50}, -100);
    EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), 1);
}

}  // namespace
