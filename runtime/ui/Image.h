// Image: a UI graphic that draws a sprite (or a plain colour when it has none) in its rectangle.
//   Simple  the sprite stretched over the rectangle (or fitted inside it with preserveAspect);
//   Sliced  nine-slice: the sprite's borders keep their pixel size, the middle stretches (or is not
//           drawn at all with fillCenter off: a frame whose middle other graphics cover anyway, so
//           those pixels are not shaded twice; it still takes hits there);
//   Filled  only a part is drawn, by fillAmount along fillMethod from fillOrigin (fill bars, rings).
// fillAmount is kept clamped to 0..1 (a NaN reads as 0), so callers may read back the stored value
// to learn what is shown.
#pragma once

#include "runtime/render/Texture.h"
#include "runtime/ui/Graphic.h"

namespace kest {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Values of Image::fillOrigin for each fill method.
namespace FillOrigin {
constexpr int Left = 0, Right = 1;                                               // Horizontal
constexpr int Bottom = 0, Top = 1;                                               // Vertical
constexpr int RadialBottom = 0, RadialRight = 1, RadialTop = 2, RadialLeft = 3;  // Radial360
}  // namespace FillOrigin

class Image final : public Graphic {
public:
    Ref<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // The edge (or, for radial fills, the direction from the centre) where the fill starts; see above.
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    bool fillCenter = true;  // Sliced only

    float FillAmount() const { return fillAmount; }
    void SetFillAmount(float value);

    // The part of `rect` the sprite occupies: all of it, or, with preserveAspect on a Simple or Filled
    // image, the largest centred rectangle of the sprite's aspect.
    Rect DrawRect(const Rect& rect) const;
    // For Horizontal and Vertical fills: the filled part of `rect` (the whole rect for other types).
    Rect FilledRect(const Rect& rect) const;
    // Whether a point at `angleFromOriginDegrees` (0..360, measured from the origin direction in the
    // fill's turning sense) is drawn by a radial fill.
    bool RadialCovers(float angleFromOriginDegrees) const {
        return type != ImageType::Filled || fillMethod != FillMethod::Radial360 ||
               angleFromOriginDegrees <= fillAmount * 360.0f;
    }

private:
    float fillAmount = 1;
};

}  // namespace kest
