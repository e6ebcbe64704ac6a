// UIGeometry: turns the UI's draw items of a frame (UILayout's list, in draw order) into the plain
// draw data the renderer draws (UiDrawList): images as quads (simple, nine-sliced, horizontal and
// vertical fills, radial fills as a fan), labels as glyph quads with their shadow or outline, each
// coloured by colour x tint x the canvas groups' alpha and batched by texture and clip rectangle.
// It owns the UI font: the glyph atlas, loaded on first use from `fontFile` (empty: DejaVu Sans Bold
// from its system path), and the atlas as a texture, whose opaque block also serves plain-colour
// quads so they share the text's batches.
// World-space labels (texts with no canvas above them) are laid out the same way, in their own units
// (the rectangle is the RectTransform's size delta around its pivot, as no canvas places it), and
// handed over as WorldTextDraws with the label's world matrix (BuildWorldTexts).
// UIEventSystem owns one and runs it in PrepareRender when the backend draws UI; tests build lists
// directly. Main thread only. Misuse (a sprite without a texture, text without a font) is reported
// once per thing and drawn as a placeholder or skipped.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "runtime/render/UiDrawList.h"
#include "runtime/ui/GlyphAtlas.h"
#include "runtime/ui/UILayout.h"

namespace kest {

class Image;
class Text;

class UIGeometry {
public:
    UIGeometry();
    ~UIGeometry();

    // Where the font is read from; takes effect if set before the first text is laid out.
    std::filesystem::path fontFile;

    // Rewrites `out` with the geometry of `items`.
    void Build(const std::vector<UIDrawItem>& items, UiDrawList& out);
    // Appends the world-space labels among `texts` to `out` (after Build, which clears it). Labels
    // that are gone, inactive, empty, fully transparent or now below a canvas are skipped.
    void BuildWorldTexts(const std::vector<Ref<Text>>& texts, UiDrawList& out);
    // The rectangle a label with no canvas above it is laid out in, in its own units.
    static Rect WorldTextRect(const RectTransform& rect);

    // Loads the font now if it is not loaded yet; false (reported once) when there is none.
    bool EnsureFont();
    bool HasFont() const { return font.Loaded(); }
    // The atlas texture, or nullptr before the font is loaded.
    Texture* FontTexture() const { return fontTexture.get(); }

private:
    void ReportOnce(const std::string& key, const std::string& message);
    // Warns once per character of `text` that the font lacks.
    void ReportMissingGlyphs(const std::string& text);
    void Batch(UiFill fill, Texture* texture, const UIDrawItem& item);
    void Vertex(const Mat4& m, Vec2 local, Vec2 uv, Rgba8 c);
    void Quad(const Mat4& m, Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi, Rgba8 c);
    void SlicedQuads(const Mat4& m, const Rect& r, const Sprite& s, Vec2 uvLo, Vec2 uvHi, Vec2 texel, Rgba8 c,
                     bool centre);
    void RadialFan(const Mat4& m, const Image& img, const Rect& r, Vec2 uvLo, Vec2 uvHi, Rgba8 c);
    void AppendImage(const Image& img, const UIDrawItem& item, const Mat4& m, Rgba8 c);
    void AppendGlyphs(const Mat4& m, Vec2 offset, Rgba8 c);
    void AppendText(const Text& text, const UIDrawItem& item, const Mat4& m, Rgba8 c, float alpha);
    void AppendEffectAndGlyphs(const Text& text, const Mat4& m, Rgba8 c, float alpha);
    void CloseBatch();

    GlyphAtlas font;
    bool fontTried = false;
    std::unique_ptr<Texture> fontTexture;
    UiDrawList* list = nullptr;               // the list being built
    std::vector<UiVertex>* target = nullptr;  // where vertices go: the list's screen or world vertices
    std::vector<GlyphQuad> glyphs;
    std::vector<uint32_t> missingGlyphs;  // scratch of ReportMissingGlyphs
    std::vector<float> steps;
    std::unordered_set<std::string> reported;
};

}  // namespace kest
