// Text: a UI label. Its characters live in `text`; SetCharacters copies from a caller's buffer into
// that string, reusing its capacity, so a label rewritten every frame (a counter, a percentage) does
// not allocate once it has held its longest text. The UI's geometry builder (UIGeometry.h) lays the
// glyphs out; this class only carries what to draw and how.
// A label with no canvas on its object or above it is a world-space label: its RectTransform's size
// delta is its rectangle in world units, in the plane of its Transform, and the renderer draws it in
// the scene (a name over a character). It registers with the UI event system when enabled for that; a
// label moved below a canvas later leaves that list (the canvas draws it) and joins it again only when
// it is enabled again outside every canvas.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/ui/Graphic.h"

namespace kest {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
enum class TextEffect { None, Outline, Shadow };

class Text final : public Graphic {
public:
    std::string text;
    float fontSize = 36;
    TextAlignment alignment = TextAlignment::MiddleCenter;
    TextEffect effect = TextEffect::None;
    Color effectColor{0, 0, 0, 0.5f};
    Vec2 effectDistance{1, -1};

    std::string_view GetText() const { return text; }
    void SetText(std::string_view value) { SetCharacters(value.data(), value.size()); }
    // Copies `count` characters from `chars`; a null buffer with a count clears the label (logged).
    void SetCharacters(const char* chars, size_t count);
    // Bumped by every SetText/SetCharacters, for a renderer that caches glyph layouts.
    uint64_t Revision() const { return revision; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    uint64_t revision = 0;
};

}  // namespace kest
