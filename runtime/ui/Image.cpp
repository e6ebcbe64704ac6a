/*
 * Computes which part of a rectangle an image covers: DrawRect fits the sprite's aspect,
 * FilledRect cuts the result of a linear fill. Radial fills get the whole rectangle back, since
 * RadialCovers decides them by angle.
 */
#include "runtime/ui/Image.h"

#include <cmath>

namespace kest {

void Image::SetFillAmount(float value) {
    fillAmount = std::isnan(value) ? 0.0f : Clamp01(value);
}

Rect Image::DrawRect(const Rect& rect) const {
    const Sprite* s = sprite.Get();
    if (!preserveAspect || type == ImageType::Sliced || !s || s->PixelWidth() <= 0 || s->PixelHeight() <= 0 ||
        rect.width <= 0 || rect.height <= 0)
        return rect;
    const float spriteAspect = s->PixelWidth() / s->PixelHeight();
    const float rectAspect = rect.width / rect.height;
    Rect out = rect;
    // A sprite wider than the rectangle keeps the full width and is centred vertically: 200x100 in
    // a 100x100 rectangle gives height 50, moved up by 25.
    if (spriteAspect > rectAspect) {
        out.height = rect.width / spriteAspect;
        out.y = rect.y + (rect.height - out.height) * 0.5f;
    } else {
        out.width = rect.height * spriteAspect;
        out.x = rect.x + (rect.width - out.width) * 0.5f;
    }
    return out;
}

Rect Image::FilledRect(const Rect& rect) const {
    if (type != ImageType::Filled) return rect;
    Rect out = rect;
    if (fillMethod == FillMethod::Horizontal) {
        out.width = rect.width * fillAmount;
        if (fillOrigin == FillOrigin::Right) out.x = rect.xMax() - out.width;
    } else if (fillMethod == FillMethod::Vertical) {
        out.height = rect.height * fillAmount;
        if (fillOrigin == FillOrigin::Top) out.y = rect.yMax() - out.height;
    }
    return out;
}

}  // namespace kest
