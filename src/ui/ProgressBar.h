// ProgressBar: a fill bar that eases towards its value in game time and colours itself along a colour
// ramp by the value it shows. UpdateProgress sets the target from a value in valueRange (min below
// max); the per-frame step moves the shown value a fraction min(1, frame time x speed) of the way.
#pragma once

#include "base/KitRecords.h"
#include "runtime/ui/RectTransform.h"

namespace kest {
class Image;
class FieldRegistry;
}  // namespace kest

namespace KestTemplateNamespace {

class ProgressBar : public kest::UIBehaviour {
public:
    kest::Ref<kest::Image> fillImage;
    FloatRange valueRange{0, 1};
    ColorRange colorRange;
    float speed = 5;
    float actualProgress = 0;
    float visualProgress = 0;

    void UpdateProgress(float value);
    void Update() override;
    void Step(float gameDeltaTime);

    static void RegisterFields(kest::FieldRegistry& r);
};

}  // namespace KestTemplateNamespace
