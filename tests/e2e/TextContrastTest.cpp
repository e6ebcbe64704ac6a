// Every text the player sees, on every screen of the screen tour (app/ScreenTour.h), stands out from
// what is drawn behind it by at least 3:1 (the relative-luminance contrast ratio for large text).
// Real pixels, rendered with the GL backend offscreen at 540x960: each screen is read once as it is
// and once more, a frame later, with every label made transparent, so the second picture is what lies
// behind the texts. A label's pixels are those that changed inside its rectangle; each is judged
// against the picture behind it there, or, for a label drawn with an opaque outline, against its
// outline (the colour the letters then actually touch). The worst tenth of a label's pixels decides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "TempDir.h"
#include "app/ScreenTour.h"
#include "render/gl/GlProbe.h"
#include "runtime/core/SceneObject.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UIEventSystem.h"

using namespace kest;

namespace {

float Linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float Luminance(const Color& c) {
    return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}
float Contrast(const Color& a, const Color& b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
Color Over(const Color& top, const Color& under) {
    const float a = std::clamp(top.a, 0.0f, 1.0f);
    return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1};
}

TEST(TextContrastMath, RatiosOfKnownPairs) {
    EXPECT_NEAR(Contrast(Color::White(), Color::Black()), 21.0f, 0.01f);
    EXPECT_NEAR(Contrast(Color::White(), Color::White()), 1.0f, 1e-5f);
    // Mid grey #777 on white is the usual borderline case of 4.48:1.
    const float g = 0x77 / 255.0f;
    EXPECT_NEAR(Contrast({g, g, g, 1}, Color::White()), 4.48f, 0.02f);
    // Yellow on white fails badly, however bright the yellow looks.
    EXPECT_LT(Contrast({1, 0.85f, 0.2f, 1}, Color::White()), 1.5f);
}

struct Label {
    Text* text = nullptr;
    Rect rect;      // screen pixels, clipped
    Color fill;     // with the canvas groups' alpha
    Color outline;  // alpha 0: none worth counting
    std::string path;
};

std::string PathOf(const SceneObject& o) {
    std::string path = o.Name();
    for (const Transform* p = o.GetTransform().Parent(); p; p = p->Parent())
        path = p->GetSceneObject().Name() + "/" + path;
    return path;
}

std::vector<Label> VisibleLabels(int width, int height) {
    std::vector<Label> out;
    UIEventSystem* events = UIEventSystem::Current();
    if (!events) return out;
    for (const UIDrawItem& item : events->DrawList()) {
        auto* text = dynamic_cast<Text*>(item.graphic.Get());
        const RectTransform* rect = item.rect.Get();
        if (!text || !rect || !text->IsActiveAndEnabled() || text->text.empty()) continue;
        const Color fill = text->DrawColor(item.alpha);
        if (fill.a < 0.2f) continue;  // fading in or out
        Rect r = item.screenBounds;
        if (item.clipped) {
            const float x0 = std::max(r.x, item.clip.x), y0 = std::max(r.y, item.clip.y);
            const float x1 = std::min(r.xMax(), item.clip.xMax()), y1 = std::min(r.yMax(), item.clip.yMax());
            r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
        }
        const float x0 = std::max(r.x, 0.0f), y0 = std::max(r.y, 0.0f);
        const float x1 = std::min(r.xMax(), float(width)), y1 = std::min(r.yMax(), float(height));
        if (x1 - x0 < 2 || y1 - y0 < 2) continue;
        Label l{text, {x0, y0, x1 - x0, y1 - y0}, fill, Color{0, 0, 0, 0}, PathOf(text->GetSceneObject())};
        // An outline counts as the letters' background when it is opaque and at least 2 pixels wide
        // on screen.
        const float pixelsPerUnit = glm::length(Vec2(rect->LocalToScreen()[0]));
        const float reach = std::max(std::abs(text->effectDistance.x), std::abs(text->effectDistance.y));
        const float outlineAlpha = text->effectColor.a * item.alpha * std::clamp(text->color.a, 0.0f, 1.0f);
        if (text->effect == TextEffect::Outline && outlineAlpha >= 0.8f && reach * pixelsPerUnit >= 2.0f)
            l.outline = {text->effectColor.r, text->effectColor.g, text->effectColor.b, outlineAlpha};
        out.push_back(std::move(l));
    }
    return out;
}

// The contrast that the worst tenth of the label's changed pixels reaches; 0 when nothing of it shows.
float LabelContrast(const Label& l, const Screenshot& with, const Screenshot& behind, int* pixels) {
    std::vector<float> ratios;
    for (int y = int(l.rect.y); y < int(l.rect.yMax()); ++y)
        for (int x = int(l.rect.x); x < int(l.rect.xMax()); ++x) {
            const Color a = with.At(x, y), b = behind.At(x, y);
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 0.12f) continue;
            const Color ground = l.outline.a > 0 ? Over(l.outline, b) : b;
            ratios.push_back(Contrast(Over(l.fill, ground), ground));
        }
    *pixels = static_cast<int>(ratios.size());
    if (ratios.size() < 4) return 0;
    const size_t tenth = ratios.size() / 10;
    std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(tenth), ratios.end());
    return ratios[tenth];
}

TEST(TextContrast, EveryTextOnEveryScreenHasAtLeastThreeToOne) {
    if (auto why = test::OffscreenGlMissing()) GTEST_SKIP() << *why;
    constexpr int kWidth = 540, kHeight = 960;
    std::vector<std::string> visited;
    std::ostringstream faults;
    int checked = 0;
    const auto visit = [&](const std::string& screen, Engine& rt, GlRenderBackend& backend) {
        visited.push_back(screen);
        const Screenshot with = backend.ReadScreen(kWidth, kHeight);
        std::vector<Label> labels = VisibleLabels(kWidth, kHeight);
        std::vector<Color> kept;
        for (Label& l : labels) {
            kept.push_back(l.text->color);
            l.text->color.a = 0;
        }
        rt.Step();
        const Screenshot behind = backend.ReadScreen(kWidth, kHeight);
        for (size_t i = 0; i < labels.size(); ++i) labels[i].text->color = kept[i];
        for (const Label& l : labels) {
            int pixels = 0;
            const float ratio = LabelContrast(l, with, behind, &pixels);
            if (pixels < 4) continue;  // hidden behind something else, or clipped away
            ++checked;
            if (ratio < 3.0f)
                faults << screen << ": \"" << l.text->text << "\" (" << l.path << ") " << ratio << ":1 over "
                       << pixels << " pixels\n";
        }
    };
    AppOptions o;
    std::string error;
    ASSERT_TRUE(TourScreens(o, kWidth, kHeight, visit, &error)) << error;
    EXPECT_EQ(visited, TourScreenNames());
    EXPECT_GE(checked, 30) << "the tour should meet the labels of every menu";
    EXPECT_TRUE(faults.str().empty()) << "Texts below 3:1 against what is behind them:\n" << faults.str();
}

}  // namespace
