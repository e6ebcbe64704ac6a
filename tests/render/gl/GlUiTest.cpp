#include <gtest/gtest.h>

#include "GlFixture.h"
#include "runtime/render/Material.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/Renderer.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Text.h"

using namespace kest;
using namespace kest::test;

namespace {

class GlUi : public GlFixture {
protected:
    // Pixels of the shot whose colour is near `c`, and their bounding box.
    static int CountNear(const Screenshot& s, Color c, Rect* box = nullptr) {
        int n = 0, x0 = s.width, y0 = s.height, x1 = -1, y1 = -1;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                if (Near(s.At(x, y), c)) {
                    ++n;
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        if (box) *box = n ? Rect{float(x0), float(y0), float(x1 - x0 + 1), float(y1 - y0 + 1)} : Rect{};
        return n;
    }
};

TEST_F(GlUi, CanvasGroupAtHalfAlphaBlendsHalfway) {
    Canvas& canvas = MakeCanvas();
    RectTransform& panel = MakeFullRect("Panel", canvas.GetTransform());
    panel.GetSceneObject().AddComponent<CanvasGroup>().alpha = 0.5f;
    MakeFullRect("White", panel.GetTransform()).GetSceneObject().AddComponent<Image>();

    const Screenshot shot = Frame();
    for (auto [x, y] : {std::pair{0, 0}, {Width / 2, Height / 2}, {Width - 1, Height - 1}})
        EXPECT_NEAR(shot.At(x, y).g, 0.5f, 2.0f / 255) << x << ", " << y;
}

TEST_F(GlUi, TextInksPixelsInsideItsRectangleOnly) {
    ASSERT_TRUE(ui->Geometry().EnsureFont());
    Canvas& canvas = MakeCanvas();
    const Rect r{15, 200, 240, 100};
    Text& text = MakeRect("Label", canvas.GetTransform(), r).GetSceneObject().AddComponent<Text>();
    text.SetText("Kest 42%");
    text.fontSize = 36;

    const Screenshot shot = Frame();
    int inside = 0, outside = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            if (shot.At(x, y).r < 0.5f) continue;
            (r.Contains({float(x), float(y)}) ? inside : outside)++;
        }
    EXPECT_GT(inside, 400);
    EXPECT_EQ(outside, 0);
}

TEST_F(GlUi, ButtonIsDrawnWhereTheEventSystemHitsIt) {
    Canvas& canvas = MakeCanvas();
    // Rotated and off-centre, so a flipped y or a wrong matrix moves the pixels away from the hits.
    RectTransform& rect = MakeRect("Play", canvas.GetTransform(), {40, 300, 120, 60});
    rect.GetTransform().SetLocalEulerAngles({0, 0, 20});
    Image& image = rect.GetSceneObject().AddComponent<Image>();
    image.color = Color::Red();
    Button& button = rect.GetSceneObject().AddComponent<Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });

    const Screenshot shot = Frame();
    Rect drawn;
    ASSERT_GT(CountNear(shot, Color::Red(), &drawn), 5000);
    EXPECT_NEAR(drawn.x, rect.ScreenRect().x, 1.5f);
    EXPECT_NEAR(drawn.yMax(), rect.ScreenRect().yMax(), 1.5f);
    // Every red pixel is a hit on the button, and black pixels near it are not.
    int misses = 0, strayHits = 0;
    UIRaycastHit hit;
    for (int y = int(drawn.y); y < int(drawn.yMax()); y += 3)
        for (int x = int(drawn.x); x < int(drawn.xMax()); x += 3) {
            const Vec2 p(x + 0.5f, y + 0.5f);
            const bool isHit = ui->Raycast(p, hit) && hit.object.Get() == &rect.GetSceneObject();
            const Color c = shot.At(x, y);
            if (Near(c, Color::Red()) && !isHit) ++misses;
            if (Near(c, Color::Black()) && isHit) ++strayHits;
        }
    EXPECT_EQ(misses, 0);
    EXPECT_EQ(strayHits, 0);

    const Vec2 centre(drawn.x + drawn.width / 2, drawn.y + drawn.height / 2);
    ui->Feed({0, centre, true, true, false});
    rt->Step();
    ui->Feed({0, centre, false, false, true});
    rt->Step();
    EXPECT_EQ(clicks, 1);
}

TEST_F(GlUi, FillsDrawTheirPartAndMasksClip) {
    Canvas& canvas = MakeCanvas();
    struct Case {
        FillMethod method;
        int origin;
        Vec2 filledPoint, emptyPoint;  // fractions of the image
    };
    // Half fills: horizontal from the left, vertical from the top, radial from the top clockwise.
    const Case cases[] = {{FillMethod::Horizontal, FillOrigin::Left, {0.25f, 0.5f}, {0.75f, 0.5f}},
                          {FillMethod::Vertical, FillOrigin::Top, {0.5f, 0.75f}, {0.5f, 0.25f}},
                          {FillMethod::Radial360, FillOrigin::RadialTop, {0.75f, 0.5f}, {0.25f, 0.5f}}};
    std::vector<Rect> rects;
    float y = 20;
    for (const Case& c : cases) {
        const Rect r{20, y, 100, 100};
        Image& img = MakeRect("Fill", canvas.GetTransform(), r).GetSceneObject().AddComponent<Image>();
        img.type = ImageType::Filled;
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        img.SetFillAmount(0.5f);
        rects.push_back(r);
        y += 140;
    }
    // A mask that shows only the left half of a wide white bar.
    RectTransform& viewport = MakeRect("Viewport", canvas.GetTransform(), {150, 20, 50, 100});
    viewport.GetSceneObject().AddComponent<RectMask>();
    MakeRect("Content", viewport.GetTransform(), {0, 0, 100, 100}).GetSceneObject().AddComponent<Image>();

    const Screenshot shot = Frame();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Rect& r = rects[i];
        auto at = [&](Vec2 f) { return shot.At(int(r.x + f.x * r.width), int(r.y + f.y * r.height)); };
        EXPECT_TRUE(Near(at(cases[i].filledPoint), Color::White())) << "case " << i;
        EXPECT_TRUE(Near(at(cases[i].emptyPoint), Color::Black())) << "case " << i;
    }
    EXPECT_TRUE(Near(shot.At(175, 70), Color::White()));
    EXPECT_TRUE(Near(shot.At(225, 70), Color::Black()));
    // Three fills and the clipped content: one batch for the unclipped ones, one for the clipped.
    EXPECT_EQ(backend->LastFrame().uiBatches, 2);
}

// A world-space label faces the camera the way the game turns it (looking away from the camera, the
// camera's up as up): its text reads left to right, it is depth-tested, and a camera that does not draw
// its layer does not draw it.
TEST_F(GlUi, WorldSpaceLabelIsDrawnFacingTheCameraOnItsLayerOnly) {
    ASSERT_TRUE(ui->Geometry().EnsureFont());
    Camera& camera = MakeCamera("Main", {0, 10, 0.01f}, {0, 0, 0});
    SceneObject& o = rt->CreateObject("Label");
    o.SetLayer(4);
    o.GetTransform().LookAlong(o.GetTransform().Position() - camera.GetTransform().Position(), {0, 0, 1});
    o.AddComponent<RectTransform>().sizeDelta = {6, 2};
    Text& label = o.AddComponent<Text>();
    label.SetText("you");
    label.fontSize = 1.5f;
    label.alignment = TextAlignment::MiddleLeft;

    Rect inked;
    const Screenshot shot = Frame();
    EXPECT_GT(CountNear(shot, Color::White(), &inked), 100);
    // Left-aligned in a rectangle centred on the screen: a mirrored label would ink the right half.
    EXPECT_LT(inked.xMax(), Width / 2.0f);
    EXPECT_GT(inked.y, Height / 2.0f - 60);
    EXPECT_LT(inked.yMax(), Height / 2.0f + 60);

    // An opaque plane between the camera and the label hides it.
    Material cover("Unlit");
    cover.color = {0, 0, 1, 1};
    SceneObject& plane = rt->CreateObject("Cover");
    plane.GetTransform().SetPosition({0, 1, 0});
    plane.AddComponent<MeshFilter>().SetOwnedMesh(Mesh::CreatePlane(20, 20));
    plane.AddComponent<MeshRenderer>().SetSharedMaterial(&cover);
    EXPECT_EQ(CountNear(Frame(), Color::White()), 0);
    rt->DestroyImmediate(plane);

    camera.cullingMask = ~(1 << 4);
    EXPECT_EQ(CountNear(Frame(), Color::White()), 0);
}

}  // namespace

namespace {

// A game screen letterboxed in a wider drawable: the bars keep their colour, the camera and the UI
// draw inside the column only, and a screenshot reads the column.
TEST_F(GlUi, LetterboxedGameDrawsInItsColumnBetweenBars) {
    const Color bars{0, 0, 1, 1};
    constexpr int kColumn = 150, kLeft = (Width - kColumn) / 2;
    rt->screen.SetSize(kColumn, Height);
    backend->SetScreenOrigin(kLeft, 0, bars);
    MakeCamera("Cam", {0, 10, 0}, {0, 0, 0}, Color{1, 0, 0, 1});
    Canvas& canvas = MakeCanvas();
    MakeRect("Corner", canvas.GetTransform(), {0, 0, 10, 10}).GetSceneObject().AddComponent<Image>().color =
        Color{0, 1, 0, 1};
    rt->Step();
    const Screenshot column = backend->ReadScreen(kColumn, Height);
    EXPECT_TRUE(Near(column.At(5, 5), Color{0, 1, 0, 1}));
    EXPECT_TRUE(Near(column.At(kColumn / 2, Height / 2), Color{1, 0, 0, 1}));
    backend->SetScreenOrigin(0, 0);
    const Screenshot whole = backend->ReadScreen(Width, Height);
    EXPECT_TRUE(Near(whole.At(kLeft / 2, Height / 2), bars));
    EXPECT_TRUE(Near(whole.At(Width - kLeft / 2, Height / 2), bars));
    EXPECT_TRUE(Near(whole.At(kLeft + 5, 5), Color{0, 1, 0, 1})) << "the UI's origin moved with the column";
    EXPECT_TRUE(Near(whole.At(kLeft + kColumn / 2, Height / 2), Color{1, 0, 0, 1}));
}

}  // namespace
