// The UI's draw data without a GPU: what quads a sliced image, a radial fill, clipped text and a
// faded group hand the renderer, and that a rectangle moved in Update is drawn there in the same frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "UITestScene.h"
#include "runtime/core/Log.h"
#include "runtime/core/SceneObject.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UIGeometry.h"

using namespace kest;

namespace {

class UIGeometryTest : public test::UITestScene {
protected:
    UIGeometryTest() {
        canvas = &MakeCanvas("Canvas");
        canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
    }
    const UiDrawList& Build() {
        events->UpdateLayout();
        geometry.Build(events->DrawList(), list);
        return list;
    }
    // The corners of the triangles' bounding box.
    static Rect Bounds(const UiDrawList& l, int first, int count) {
        Vec2 lo(1e9f), hi(-1e9f);
        for (int i = first; i < first + count; ++i) {
            lo = glm::min(lo, l.vertices[static_cast<size_t>(i)].position);
            hi = glm::max(hi, l.vertices[static_cast<size_t>(i)].position);
        }
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }

    Canvas* canvas = nullptr;
    UIGeometry geometry;
    UiDrawList list;
};

TEST_F(UIGeometryTest, SlicedImageKeepsItsBordersAndStretchesTheMiddle) {
    Texture texture(32, 32, "Panel");
    Sprite sprite(texture);
    sprite.border = Vec4(8, 4, 8, 4);  // left, bottom, right, top
    Image& image = MakeImage("Panel", canvas->GetTransform(), {10, 20, 100, 60});
    image.sprite = &sprite;
    image.type = ImageType::Sliced;

    const UiDrawList& l = Build();
    ASSERT_EQ(l.batches.size(), 1u);
    EXPECT_EQ(l.batches[0].fill, UiFill::Texture);
    EXPECT_EQ(l.batches[0].texture, &texture);
    ASSERT_EQ(l.vertices.size(), 9u * 6) << "nine quads of two triangles";
    // Quad order: bottom row left to right, then the middle row, then the top.
    const Rect expected[] = {{10, 20, 8, 4},  {18, 20, 84, 4},  {102, 20, 8, 4},
                             {10, 24, 8, 52}, {18, 24, 84, 52}, {102, 24, 8, 52},
                             {10, 76, 8, 4},  {18, 76, 84, 4},  {102, 76, 8, 4}};
    for (int q = 0; q < 9; ++q) {
        const Rect b = Bounds(l, q * 6, 6);
        EXPECT_NEAR(b.x, expected[q].x, 1e-3f) << "quad " << q;
        EXPECT_NEAR(b.y, expected[q].y, 1e-3f) << "quad " << q;
        EXPECT_NEAR(b.width, expected[q].width, 1e-3f) << "quad " << q;
        EXPECT_NEAR(b.height, expected[q].height, 1e-3f) << "quad " << q;
    }
    // The bottom-left corner samples the sprite's bottom-left 8 x 4 texels (v counts from the top row).
    Vec2 uvLo(1e9f), uvHi(-1e9f);
    for (int i = 0; i < 6; ++i) {
        uvLo = glm::min(uvLo, l.vertices[static_cast<size_t>(i)].uv);
        uvHi = glm::max(uvHi, l.vertices[static_cast<size_t>(i)].uv);
    }
    EXPECT_NEAR(uvLo.x, 0, 1e-5f);
    EXPECT_NEAR(uvHi.x, 8.0f / 32, 1e-5f);
    EXPECT_NEAR(uvLo.y, 28.0f / 32, 1e-5f);
    EXPECT_NEAR(uvHi.y, 1, 1e-5f);

    image.fillCenter = false;
    const UiDrawList& frame = Build();
    ASSERT_EQ(frame.vertices.size(), 8u * 6) << "the border without its middle";
    for (int q = 0; q < 8; ++q)
        EXPECT_NE(Bounds(frame, q * 6, 6).width * Bounds(frame, q * 6, 6).height, 84.0f * 52) << "quad " << q;
}

TEST_F(UIGeometryTest, RadialFillCoversItsSweepOnly) {
    struct Case {
        float amount;
        int origin;
        bool clockwise;
        Rect covered;  // the part of the 100 x 100 rectangle at (0, 0) the fan must fill exactly
    };
    const Case cases[] = {
        {0.25f, FillOrigin::RadialTop, true, {50, 50, 50, 50}},   // top to right: the top-right quarter
        {0.25f, FillOrigin::RadialTop, false, {0, 50, 50, 50}},   // top to left
        {0.5f, FillOrigin::RadialBottom, true, {0, 0, 50, 100}},  // bottom round to top by the left
        {1.0f, FillOrigin::RadialRight, true, {0, 0, 100, 100}},  // the whole rectangle
    };
    Image& image = MakeImage("Ring", canvas->GetTransform(), {0, 0, 100, 100});
    image.type = ImageType::Filled;
    image.fillMethod = FillMethod::Radial360;
    for (const Case& c : cases) {
        image.SetFillAmount(c.amount);
        image.fillOrigin = c.origin;
        image.fillClockwise = c.clockwise;
        const UiDrawList& l = Build();
        ASSERT_EQ(l.batches.size(), 1u);
        ASSERT_EQ(l.vertices.size() % 3, 0u);
        const Rect b = Bounds(l, 0, static_cast<int>(l.vertices.size()));
        EXPECT_NEAR(b.x, c.covered.x, 1e-3f) << c.amount << " from " << c.origin;
        EXPECT_NEAR(b.y, c.covered.y, 1e-3f) << c.amount << " from " << c.origin;
        EXPECT_NEAR(b.width, c.covered.width, 1e-3f) << c.amount << " from " << c.origin;
        EXPECT_NEAR(b.height, c.covered.height, 1e-3f) << c.amount << " from " << c.origin;
        // The fan's triangles add up to the covered area: nothing outside the sweep is drawn.
        float area = 0;
        for (size_t i = 0; i < l.vertices.size(); i += 3) {
            const Vec2 a = l.vertices[i].position, p = l.vertices[i + 1].position,
                       q = l.vertices[i + 2].position;
            area += std::abs((p.x - a.x) * (q.y - a.y) - (q.x - a.x) * (p.y - a.y)) * 0.5f;
        }
        EXPECT_NEAR(area, c.covered.width * c.covered.height, 1e-1f) << c.amount << " from " << c.origin;
    }
    image.SetFillAmount(0);
    EXPECT_TRUE(Build().Empty()) << "an empty fill draws nothing";
}

TEST_F(UIGeometryTest, TextUnderAMaskIsClippedToItAndFadesWithItsGroup) {
    ASSERT_TRUE(geometry.EnsureFont()) << "the UI font (DejaVu) is needed for this test";
    RectTransform& viewport = MakeRect("Viewport", canvas->GetTransform(), {100.4f, 200, 300, 50.5f});
    viewport.GetSceneObject().AddComponent<RectMask>();
    viewport.GetSceneObject().AddComponent<CanvasGroup>().alpha = 0.5f;
    Text& text =
        MakeRect("Label", viewport.GetTransform(), {0, 0, 300, 200}).GetSceneObject().AddComponent<Text>();
    text.SetText("Kest");
    text.color = {1, 0, 0, 1};
    Text& outside =
        MakeRect("Title", canvas->GetTransform(), {0, 600, 300, 80}).GetSceneObject().AddComponent<Text>();
    outside.SetText("Shop");

    const UiDrawList& l = Build();
    ASSERT_EQ(l.batches.size(), 2u) << "one batch per clip rectangle";
    const UiBatch& clipped = l.batches[0];
    EXPECT_TRUE(clipped.clipped);
    EXPECT_EQ(clipped.scissor, (PixelRect{100, 200, 301, 51})) << "the mask's rectangle, rounded outwards";
    EXPECT_EQ(clipped.texture, geometry.FontTexture());
    EXPECT_EQ(clipped.count, 4 * 6) << "four glyphs";
    for (int i = clipped.first; i < clipped.first + clipped.count; ++i)
        EXPECT_EQ(l.vertices[static_cast<size_t>(i)].color, (Rgba8{255, 0, 0, 128})) << "alpha folded in";
    EXPECT_FALSE(l.batches[1].clipped);
    EXPECT_EQ(l.batches[1].count, 4 * 6);
    EXPECT_GE(Bounds(l, l.batches[1].first, l.batches[1].count).y, 600.0f);
}

TEST_F(UIGeometryTest, PlainQuadsShareTheTextBatchAndAMissingTextureIsMarked) {
    MakeImage("Backdrop", canvas->GetTransform(), {0, 0, 50, 50}).color = {0, 0, 1, 1};
    MakeRect("Label", canvas->GetTransform(), {0, 0, 200, 50})
        .GetSceneObject()
        .AddComponent<Text>()
        .SetText("Hi");
    std::unique_ptr<Sprite> sprite;
    {
        auto texture = std::make_unique<Texture>(8, 8, "Short-lived");
        sprite = std::make_unique<Sprite>(Ref<Texture>(texture.get()), Rect{0, 0, 8, 8}, "Lost");
    }
    MakeImage("Broken", canvas->GetTransform(), {60, 0, 20, 20}).sprite = sprite.get();

    const UiDrawList& l = Build();
    ASSERT_EQ(l.batches.size(), 2u);
    EXPECT_EQ(l.batches[0].texture, geometry.FontTexture())
        << "a plain quad samples the atlas's opaque block";
    EXPECT_EQ(l.batches[0].count, 6 + 2 * 6);
    EXPECT_EQ(l.batches[1].fill, UiFill::Missing);
}

// Moves its rectangle in Update; the frame's UI must show it there.
class Mover : public Component {
public:
    RectTransform* rect = nullptr;
    float x = 0;
    void Update() override { rect->anchoredPosition.x = x; }
};

// A backend that draws UI and keeps the left edge of the first quad it was given.
class RecordingBackend : public RenderBackend {
public:
    std::string_view Name() const override { return "recording"; }
    void UploadTexture(const Texture&, PixelRect) override {}
    void Draw(const RenderFrame& frame) override {
        drawnX = frame.ui && !frame.ui->vertices.empty() ? frame.ui->vertices.front().position.x : -1;
    }
    bool DrawsUi() const override { return true; }
    float drawnX = -1;
};

TEST_F(UIGeometryTest, ARectangleMovedInUpdateIsDrawnThereInTheSameFrame) {
    auto made = std::make_unique<RecordingBackend>();
    RecordingBackend& backend = *made;
    RenderSystem::Install(rt, std::move(made));
    Image& image = MakeImage("Box", canvas->GetTransform(), {10, 10, 40, 40});
    Mover& mover = image.GetSceneObject().AddComponent<Mover>();
    mover.rect = image.GetSceneObject().GetComponent<RectTransform>();
    mover.x = 10;
    rt.Step();
    EXPECT_FLOAT_EQ(backend.drawnX, 10);
    for (float x : {120.0f, 300.0f}) {
        mover.x = x;
        rt.Step();
        EXPECT_FLOAT_EQ(backend.drawnX, x) << "not a frame late";
    }
}

// A label outside every canvas is handed over in its own plane and units, with its world matrix and
// layer; a label inside a canvas stays in the screen overlay, and a disabled one is not drawn at all.
TEST_F(UIGeometryTest, WorldSpaceLabelKeepsItsPlaneMatrixAndLayer) {
    SceneObject& o = rt.CreateObject("You");
    o.SetLayer(5);
    o.GetTransform().SetPosition({1, 2, 3});
    RectTransform& rect = o.AddComponent<RectTransform>();
    rect.sizeDelta = {1.2f, 0.4f};
    Text& label = o.AddComponent<Text>();
    label.SetText("you");
    label.fontSize = 0.35f;
    label.effect = TextEffect::Outline;
    label.effectDistance = {0.02f, -0.02f};
    Text& onCanvas =
        MakeRect("Score", canvas->GetTransform(), {0, 0, 200, 50}).GetSceneObject().AddComponent<Text>();
    onCanvas.SetText("42");

    ASSERT_EQ(events->WorldTexts().size(), 1u);
    EXPECT_EQ(events->WorldTexts()[0].Get(), &label);
    Build();
    ASSERT_TRUE(geometry.HasFont());
    geometry.BuildWorldTexts(events->WorldTexts(), list);
    ASSERT_EQ(list.worldTexts.size(), 1u);
    const WorldTextDraw& draw = list.worldTexts[0];
    EXPECT_EQ(draw.layer, 5);
    EXPECT_EQ(draw.texture, geometry.FontTexture());
    EXPECT_EQ(draw.localToWorld, o.GetTransform().LocalToWorld());
    ASSERT_EQ(draw.count, 3 * 6 * 9) << "three glyphs, each with eight outline copies";
    EXPECT_EQ(draw.first, 0);
    EXPECT_EQ(list.worldVertices.size(), size_t(draw.count));
    // The glyphs themselves come last, left to right, inside the 1.2 x 0.4 rectangle around the pivot.
    float lastLeft = -1e9f;
    for (int g = 0; g < 3; ++g) {
        Vec2 lo(1e9f), hi(-1e9f);
        for (int i = 0; i < 6; ++i) {
            const Vec2 p = list.worldVertices[size_t(8 * 3 * 6 + g * 6 + i)].position;
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        EXPECT_GT(lo.x, lastLeft) << "glyph " << g;
        EXPECT_GE(lo.x, -0.6f);
        EXPECT_LE(hi.x, 0.6f);
        EXPECT_GE(lo.y, -0.2f);
        EXPECT_LE(hi.y, 0.2f);
        lastLeft = lo.x;
    }
    // The first outline copy is the glyphs moved by the effect distance; the fifth moves them sideways
    // as far, closing the outline along upright strokes.
    const Vec2 glyph0 = list.worldVertices[size_t(8 * 3 * 6)].position;
    const Vec2 shift = list.worldVertices[0].position - glyph0;
    EXPECT_NEAR(shift.x, 0.02f, 1e-5f);
    EXPECT_NEAR(shift.y, -0.02f, 1e-5f);
    const Vec2 side = list.worldVertices[size_t(4 * 3 * 6)].position - glyph0;
    EXPECT_NEAR(side.x, 0.02f, 1e-5f);
    EXPECT_NEAR(side.y, 0.0f, 1e-5f);
    // The canvas label is overlay geometry only.
    EXPECT_FALSE(list.vertices.empty());

    o.SetActive(false);
    EXPECT_TRUE(events->WorldTexts().empty());
    o.SetActive(true);
    ASSERT_EQ(events->WorldTexts().size(), 1u);
    // Moved below a canvas after it was enabled: the layout pass draws it, the world list does not.
    o.GetTransform().SetParent(&canvas->GetTransform());
    Build();
    geometry.BuildWorldTexts(events->WorldTexts(), list);
    EXPECT_TRUE(list.worldTexts.empty());
}

}  // namespace

namespace {

TEST_F(UIGeometryTest, ACharacterTheFontLacksIsNamedOnceAndItsOutlineFadesWithTheLabel) {
    ASSERT_TRUE(geometry.EnsureFont()) << "the UI font (DejaVu) is needed for this test";
    Text& text = MakeRect("Label", canvas->GetTransform(), {0, 0, 400, 100}).GetSceneObject().AddComponent<Text>();
    text.SetText("\xE2\x96\xB6 RETRY");  // U+25B6, not in the UI font
    text.effect = TextEffect::Outline;
    LogCapture cap;
    Build();
    Build();
    size_t named = 0;
    for (const auto& e : cap.Entries()) named += e.message.find("U+25B6") != std::string::npos;
    EXPECT_EQ(named, 1u) << "one warning for the character, not one per frame";

    // A label faded to transparent leaves no visible outline behind.
    text.color = {1, 1, 1, 0};
    const UiDrawList& faded = Build();
    for (const UiVertex& v : faded.vertices) EXPECT_EQ(v.color.a, 0) << "no visible glyph or outline";
}

}  // namespace
