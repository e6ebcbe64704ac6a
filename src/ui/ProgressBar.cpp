/*
 * Splits the bar into a target fraction, set by UpdateProgress, and a shown fraction that Step
 * eases towards it and paints as colour and fill.
 */
#include "ui/ProgressBar.h"

#include <algorithm>

#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/ui/Image.h"

namespace KestTemplateNamespace {

void ProgressBar::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<ProgressBar>("ProgressBar")
        .Field("fillImage", &ProgressBar::fillImage)
        .Field("valueRange", &ProgressBar::valueRange)
        .Field("colorRange", &ProgressBar::colorRange)
        .Field("speed", &ProgressBar::speed);
}

void ProgressBar::UpdateProgress(float value) {
    // The negated test also rejects NaN bounds; the previous target then stays.
    if (!(valueRange.min < valueRange.max)) {
        // A division by an empty range would put NaN into the bar for good.
        kest::Log::Error(kest::Str("ProgressBar '", Name(), "': valueRange needs min below max"));
        return;
    }
    // In a range of 10 to 20, 15 gives 0.5. The result is not clamped, so 22 gives 1.2.
    actualProgress = (value - valueRange.min) / (valueRange.max - valueRange.min);
}

void ProgressBar::Update() { Step(kest::Runtime::Current().time.deltaTime); }

void ProgressBar::Step(float gameDeltaTime) {
    // At speed 5, a 0.02 s frame closes a tenth of the gap: 0 towards 1 goes to 0.1, then 0.19.
    // The upper limit stops a long frame from overshooting.
    visualProgress += (actualProgress - visualProgress) * std::min(1.0f, std::max(0.0f, gameDeltaTime * speed));
    kest::Image* image = fillImage.Get();
    if (!image) return;
    image->color = colorRange.GetValueAtPercent(std::clamp(visualProgress, 0.0f, 1.0f));
    image->SetFillAmount(visualProgress);
}

}  // namespace KestTemplateNamespace
