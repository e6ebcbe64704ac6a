#include "runtime/ui/UIGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "runtime/core/Log.h"
#include "runtime/core/SceneObject.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"

namespace kest {
namespace {

// The pixels a clip rectangle covers, rounded outwards.
PixelRect PixelBox(const Rect& r) {
    // Both edges are rounded before the size is taken. A clip from 10.4 to 15.6 covers pixels 10
    // to 16 and is 6 wide; rounding the width of 5.2 on its own could cut off the last column.
    const int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
    const int x1 = static_cast<int>(std::ceil(r.xMax())), y1 = static_cast<int>(std::ceil(r.yMax()));
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

}  // namespace

UIGeometry::UIGeometry() = default;
UIGeometry::~UIGeometry() = default;

void UIGeometry::ReportOnce(const std::string& key, const std::string& message) {
    // The insert succeeds only for a new key, so the key decides what counts as the same problem.
    // Both text paths use the key "font" and therefore share one warning.
    if (reported.insert(key).second) Log::Warning(message);
}

void UIGeometry::ReportMissingGlyphs(const std::string& text) {
    missingGlyphs.clear();
    font.MissingCodepoints(text, missingGlyphs);
    for (uint32_t cp : missingGlyphs) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
        ReportOnce(Str("glyph:", code), Str("The UI font has no glyph for ", code, " (first used in text '", text,
                                             "'); it draws as '?'. Use a sprite for symbols."));
    }
}

bool UIGeometry::EnsureFont() {
    if (fontTried) return font.Loaded();
    // Set before the attempt, so a failed load is not repeated, with its file access and warning,
    // on each frame. Later calls return the stored outcome.
    fontTried = true;
    const std::filesystem::path file = GlyphAtlas::FindFont(fontFile);
    std::string error;
    if (file.empty()) {
        Log::Warning(
            "No UI font found (DejaVu Sans at /usr/share/fonts/truetype/dejavu); text will not be drawn");
        return false;
    }
    if (!font.Load(file, &error)) {
        Log::Warning(Str("The UI font cannot be used (", error, "); text will not be drawn"));
        return false;
    }
    // Coverage becomes alpha over white, so glyphs and plain quads share one texture and the UI shader.
    fontTexture = std::make_unique<Texture>(font.Width(), font.Height(), "UI font");
    const std::vector<uint8_t>& coverage = font.Pixels();
    uint8_t* out = fontTexture->Data();
    // One coverage byte becomes four colour bytes: coverage 128 at index 3 writes 255 to bytes 12
    // to 14 and 128 to byte 15.
    for (size_t i = 0; i < coverage.size(); ++i) {
        out[i * 4 + 0] = out[i * 4 + 1] = out[i * 4 + 2] = 255;
        out[i * 4 + 3] = coverage[i];
    }
    fontTexture->filter = TextureFilter::Bilinear;
    fontTexture->wrap = TextureWrap::Clamp;
    fontTexture->MarkChanged({0, 0, font.Width(), font.Height()});
    fontTexture->Apply();
    return true;
}

// Only the last batch is a candidate for merging, because joining an older one would change the
// draw order. A label, a textured sprite and another label therefore make three batches. Unclipped
// items share the default box, so their scissor values compare equal.
void UIGeometry::Batch(UiFill fill, Texture* texture, const UIDrawItem& item) {
    const PixelRect clip = item.clipped ? PixelBox(item.clip) : PixelRect{};
    std::vector<UiBatch>& batches = list->batches;
    if (!batches.empty()) {
        const UiBatch& last = batches.back();
        if (last.fill == fill && last.texture == texture && last.clipped == item.clipped &&
            last.scissor == clip)
            return;
    }
    batches.push_back({fill, texture, item.clipped, clip, static_cast<int>(list->vertices.size()), 0});
}

void UIGeometry::CloseBatch() {
    // Needs a batch opened by Batch. The count is taken from the batch's first vertex to the end
    // of the array, so it also comes out right when an item extended an existing batch: first 12
    // with 30 vertices gives 18.
    UiBatch& b = list->batches.back();
    b.count = static_cast<int>(list->vertices.size()) - b.first;
}

void UIGeometry::Vertex(const Mat4& m, Vec2 local, Vec2 uv, Rgba8 c) {
    // The w of 1 makes the matrix's translation apply; z is dropped.
    target->push_back({Vec2(m * Vec4(local, 0, 1)), uv, c});
}

// A quad from local corner `lo` to `hi`, with texture coordinates `uvLo` at lo and `uvHi` at hi.
void UIGeometry::Quad(const Mat4& m, Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi, Rgba8 c) {
    // Empty or inverted quads add nothing. Callers rely on this for unfilled images and for
    // nine-slice cells that have shrunk to zero.
    if (hi.x <= lo.x || hi.y <= lo.y) return;
    Vertex(m, lo, uvLo, c);
    Vertex(m, {lo.x, hi.y}, {uvLo.x, uvHi.y}, c);
    Vertex(m, hi, uvHi, c);
    Vertex(m, lo, uvLo, c);
    Vertex(m, hi, uvHi, c);
    Vertex(m, {hi.x, lo.y}, {uvHi.x, uvLo.y}, c);
}

void UIGeometry::SlicedQuads(const Mat4& m, const Rect& r, const Sprite& s, Vec2 uvLo, Vec2 uvHi, Vec2 texel,
                             Rgba8 c, bool centre) {
    // The border holds left, bottom, right and top in x, y, z and w. Negative values count as no
    // border.
    float left = std::max(s.border.x, 0.0f), bottom = std::max(s.border.y, 0.0f);
    float right = std::max(s.border.z, 0.0f), top = std::max(s.border.w, 0.0f);
    // Borders wider than the rectangle shrink together, so the corners never overlap.
    const float sx = left + right > r.width && left + right > 0 ? r.width / (left + right) : 1.0f;
    const float sy = bottom + top > r.height && bottom + top > 0 ? r.height / (bottom + top) : 1.0f;
    const float xs[4] = {r.x, r.x + left * sx, r.xMax() - right * sx, r.xMax()};
    const float ys[4] = {r.y, r.y + bottom * sy, r.yMax() - top * sy, r.yMax()};
    const float us[4] = {uvLo.x, uvLo.x + left * texel.x, uvHi.x - right * texel.x, uvHi.x};
    // v falls upwards: uvLo.y is the sprite's last row (its bottom).
    const float vs[4] = {uvLo.y, uvLo.y - bottom * texel.y, uvHi.y + top * texel.y, uvHi.y};
    // Cell (1, 1) is the middle one and is left out when the centre is not to be filled.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (centre || i != 1 || j != 1)
                Quad(m, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, c);
}

void UIGeometry::RadialFan(const Mat4& m, const Image& img, const Rect& r, Vec2 uvLo, Vec2 uvHi, Rgba8 c) {
    const float total = img.FillAmount() * 360.0f;
    if (total <= 0) return;
    static constexpr float kOriginAngle[] = {-90, 0, 90, 180};  // bottom, right, top, left
    // The origin index may be out of range in the image's data, so it is clamped before the table
    // is read.
    const float origin = kOriginAngle[std::clamp(img.fillOrigin, 0, 3)];
    const float turn = img.fillClockwise ? -1.0f : 1.0f;
    // Sample the sweep at its ends and wherever it passes a corner, so each fan triangle's outer
    // edge lies along one side of the rectangle.
    steps.assign({0, total});
    for (int k = 0; k < 4; ++k) {
        // Turns a corner's angle into its distance from the origin along the sweep; adding 720
        // keeps the fmod argument positive. From the top going clockwise, the corner at 45 degrees
        // gives 45 and the one at 135 gives 315, so a quarter fill (90 degrees) adds only the step
        // at 45 and draws two triangles.
        float a = std::fmod(turn * (45.0f + 90.0f * static_cast<float>(k) - origin) + 720.0f, 360.0f);
        if (a > 0 && a < total) steps.push_back(a);
    }
    // The corners are found in fixed angle order, not sweep order: from the top going clockwise
    // they come out as 45, 315, 225, 135.
    std::sort(steps.begin(), steps.end());
    const Vec2 centre(r.x + r.width * 0.5f, r.y + r.height * 0.5f), half(r.width * 0.5f, r.height * 0.5f);
    auto at = [&](float a, Vec2& local, Vec2& uv) {
        const float rad = glm::radians(origin + turn * a);
        const Vec2 d(std::cos(rad), std::sin(rad));
        // Dividing by the larger component pushes the direction out to the square from -1 to 1. At
        // 45 degrees this gives (1, 1), the rectangle's corner and uvHi; at 0 degrees it gives (1,
        // 0), the middle of the right edge.
        const Vec2 square = d / std::max(std::abs(d.x), std::abs(d.y));  // on the unit square's edge
        const Vec2 t = (square + 1.0f) * 0.5f;
        local = centre + square * half;
        uv = uvLo + (uvHi - uvLo) * t;
    };
    const Vec2 uvCentre = (uvLo + uvHi) * 0.5f;
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        Vec2 p0, uv0, p1, uv1;
        at(steps[i], p0, uv0);
        at(steps[i + 1], p1, uv1);
        Vertex(m, centre, uvCentre, c);
        Vertex(m, p0, uv0, c);
        Vertex(m, p1, uv1, c);
    }
}

void UIGeometry::AppendImage(const Image& img, const UIDrawItem& item, const Mat4& m, Rgba8 c) {
    const Sprite* sprite = img.sprite.Get();
    // Plain colour samples the font atlas's opaque block, so it shares the text's batches.
    UiFill fill = fontTexture ? UiFill::Texture : UiFill::White;
    Texture* texture = fontTexture.get();
    // Without a sprite both corners hold the same coordinate, so each vertex samples one opaque
    // spot whatever the shape.
    Vec2 uvLo = font.WhiteUv(), uvHi = font.WhiteUv(), texel{0};
    if (sprite) {
        Texture* t = sprite->GetTexture().Get();
        fill = t ? UiFill::Texture : UiFill::Missing;
        texture = t;
        if (!t)
            ReportOnce(Str("sprite:", sprite->InstanceId()),
                       Str("Sprite '", sprite->Name(), "' has no texture; drawing a magenta placeholder"));
        if (t && t->Width() > 0 && t->Height() > 0) {
            // In a 128 by 64 texture, a region at (32, 0) of size 32 by 16 gives uvLo (0.25, 0.25)
            // and uvHi (0.5, 0).
            const Rect region = sprite->Region();
            texel = {1.0f / static_cast<float>(t->Width()), 1.0f / static_cast<float>(t->Height())};
            // The sprite's first row is drawn at the top: v grows downwards.
            uvLo = {region.x * texel.x, region.yMax() * texel.y};
            uvHi = {region.xMax() * texel.x, region.y * texel.y};
        } else {
            uvLo = {0, 1};
            uvHi = {1, 0};
        }
    }
    Batch(fill, texture, item);

    const Rect drawRect = img.DrawRect(item.localRect);
    // Slicing needs a texel size to place the border coordinates. A sliced image whose sprite has
    // no usable texture takes the plain quad path instead.
    if (img.type == ImageType::Sliced && sprite && texel.x > 0) {
        SlicedQuads(m, drawRect, *sprite, uvLo, uvHi, texel, c, img.fillCenter);
    } else if (img.type == ImageType::Filled && img.fillMethod == FillMethod::Radial360) {
        RadialFan(m, img, drawRect, uvLo, uvHi, c);
    } else {
        const Rect f = img.FilledRect(drawRect);
        // Guards the divisions below. Leaving without CloseBatch is fine because no vertex was
        // added: an extended batch keeps its correct count, and a new one stays at zero and is
        // erased by Build unless a later item extends it.
        if (drawRect.width <= 0 || drawRect.height <= 0) return;
        // The texture is cropped with the filled part, not squeezed into it: a fill 100 wide from
        // the left of a 200 wide rectangle ends at 0.5 of the sprite's width.
        const Vec2 t0((f.x - drawRect.x) / drawRect.width, (f.y - drawRect.y) / drawRect.height);
        const Vec2 t1((f.xMax() - drawRect.x) / drawRect.width, (f.yMax() - drawRect.y) / drawRect.height);
        Quad(m, {f.x, f.y}, {f.xMax(), f.yMax()}, uvLo + (uvHi - uvLo) * t0, uvLo + (uvHi - uvLo) * t1, c);
    }
    CloseBatch();
}

void UIGeometry::AppendGlyphs(const Mat4& m, Vec2 offset, Rgba8 c) {
    // The v coordinates are swapped because v grows downwards in the atlas while local y grows
    // upwards.
    for (const GlyphQuad& g : glyphs)
        Quad(m, g.min + offset, g.max + offset, {g.uvMin.x, g.uvMax.y}, {g.uvMax.x, g.uvMin.y}, c);
}

void UIGeometry::AppendText(const Text& text, const UIDrawItem& item, const Mat4& m, Rgba8 c, float alpha) {
    if (text.text.empty()) return;
    if (!font.Loaded()) {
        ReportOnce("font", Str("No UI font is loaded; text '", text.text, "' is not drawn"));
        return;
    }
    ReportMissingGlyphs(text.text);
    glyphs.clear();
    font.Layout(text.text, text.fontSize, text.alignment, item.localRect, glyphs);
    // Checked before Batch, so text that lays out to no glyphs does not open a batch and break up
    // a run.
    if (glyphs.empty()) return;
    Batch(UiFill::Texture, fontTexture.get(), item);
    AppendEffectAndGlyphs(text, m, c, alpha);
    CloseBatch();
}

// The shadow or outline copies first, so the glyphs themselves draw on top.
void UIGeometry::AppendEffectAndGlyphs(const Text& text, const Mat4& m, Rgba8 c, float alpha) {
    if (text.effect != TextEffect::None) {
        // The outline fades with its label: a label faded to transparent leaves no outline behind.
        Color ec = text.effectColor;
        ec.a *= alpha * std::clamp(text.color.a, 0.0f, 1.0f);
        const Rgba8 e = PackColor(ec);
        const Vec2 d = text.effectDistance;
        if (text.effect == TextEffect::Shadow) {
            AppendGlyphs(m, d, e);
        } else {
            // Eight copies around the glyphs: the diagonals at the effect distance, then the four
            // sides as far out, so a thick outline stays closed along straight strokes too.
            const float r = std::max(std::abs(d.x), std::abs(d.y));
            for (Vec2 o : {Vec2(d.x, d.y), Vec2(-d.x, d.y), Vec2(d.x, -d.y), Vec2(-d.x, -d.y), Vec2(r, 0),
                           Vec2(-r, 0), Vec2(0, r), Vec2(0, -r)})
                AppendGlyphs(m, o, e);
        }
    }
    AppendGlyphs(m, Vec2(0), c);
}

void UIGeometry::Build(const std::vector<UIDrawItem>& items, UiDrawList& out) {
    out.Clear();
    if (items.empty()) return;
    // Loaded even for a list of images, since plain colours sample the atlas. The result is
    // ignored: without a font, images use the white fill and labels are reported and skipped.
    EnsureFont();
    list = &out;
    target = &out.vertices;
    for (const UIDrawItem& item : items) {
        const Graphic* g = item.graphic.Get();
        const RectTransform* r = item.rect.Get();
        if (!g || !r || !g->Draws() || !g->IsActiveAndEnabled()) continue;
        const Color color = g->DrawColor(item.alpha);
        if (color.a <= 0) continue;
        if (item.clipped && (item.clip.width <= 0 || item.clip.height <= 0)) continue;
        const Mat4& m = r->LocalToScreen();
        if (const auto* img = dynamic_cast<const Image*>(g))
            AppendImage(*img, item, m, PackColor(color));
        else if (const auto* text = dynamic_cast<const Text*>(g))
            AppendText(*text, item, m, PackColor(color), item.alpha);
    }
    // Drops the batches that were opened for items which then added no vertices.
    std::erase_if(out.batches, [](const UiBatch& b) { return b.count <= 0; });
    list = nullptr;
    target = nullptr;
}

Rect UIGeometry::WorldTextRect(const RectTransform& rect) {
    // Negative sizes become zero. A size of (200, 40) with pivot (0.5, 0) gives a rectangle from
    // (-100, 0), so the pivot sits at the label's origin.
    const Vec2 size = glm::max(rect.sizeDelta, Vec2(0));
    return {-rect.pivot.x * size.x, -rect.pivot.y * size.y, size.x, size.y};
}

void UIGeometry::BuildWorldTexts(const std::vector<Ref<Text>>& texts, UiDrawList& out) {
    if (texts.empty()) return;
    list = &out;
    target = &out.worldVertices;
    for (const Ref<Text>& ref : texts) {
        const Text* text = ref.Get();
        if (!text || !text->IsActiveAndEnabled() || text->text.empty()) continue;
        // Moved below a canvas since it was enabled: the layout pass draws it.
        if (Canvas::FindCanvas(text->GetSceneObject())) continue;
        const Color color = text->DrawColor(1);
        if (color.a <= 0) continue;
        // Asked for inside the loop, so the font is loaded only once a label really needs drawing.
        if (!EnsureFont()) {
            ReportOnce("font", Str("No UI font is loaded; text '", text->text, "' is not drawn"));
            continue;
        }
        const SceneObject& object = text->GetSceneObject();
        const RectTransform* rect = object.GetComponent<RectTransform>();
        // A label without a RectTransform is laid out in an empty rectangle at its origin.
        const Rect box = rect ? WorldTextRect(*rect) : Rect{};
        glyphs.clear();
        font.Layout(text->text, text->fontSize, text->alignment, box, glyphs);
        if (glyphs.empty()) continue;
        // Kept as an index because the vertex array can move as it grows.
        const int first = static_cast<int>(out.worldVertices.size());
        // The identity matrix leaves the vertices in the label's own units; the world matrix goes
        // into the draw instead. As each label has its own matrix and layer, labels are not
        // merged.
        AppendEffectAndGlyphs(*text, Mat4(1), PackColor(color), 1);
        out.worldTexts.push_back({text->GetTransform().LocalToWorld(), object.Layer(), fontTexture.get(),
                                  first, static_cast<int>(out.worldVertices.size()) - first});
    }
    list = nullptr;
    target = nullptr;
}

}  // namespace kest
