#include "ui/FPSDisplay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Runtime.h"
#include "runtime/ui/Text.h"

namespace KestTemplateNamespace {

void FPSDisplay::RegisterFields(kest::FieldRegistry& r) {
    r.AddRecordType<FPSColor>("FPSDisplay.FPSColor")
        .Field("Color", &FPSColor::Color)
        .Field("MinimumFPS", &FPSColor::MinimumFPS);
    r.AddComponentType<FPSDisplay>("FPSDisplay").Field("fpsColors", &FPSDisplay::fpsColors);
}

FPSDisplay::FPSDisplay() {
    for (int i = 0; i < 100; ++i) fpsLabels[static_cast<size_t>(i)] = {char('0' + i / 10), char('0' + i % 10)};
}

void FPSDisplay::OnUIAwake() { fpsText = kest::Ref<kest::Text>(GetSceneObject().GetComponent<kest::Text>()); }

void FPSDisplay::Update() { Step(kest::Runtime::Current().time.unscaledDeltaTime); }

void FPSDisplay::Step(float realDeltaTime) {
    // A zero frame time records the smallest value, as an infinite rate has no integer; any rate is
    // clamped into 32 bits first so the conversion is defined.
    int32_t fps = std::numeric_limits<int32_t>::min();
    if (realDeltaTime != 0) {
        // A frame time stored as the float nearest 1/60 s divides to 59.99999: the small allowance makes
        // a steady 60 Hz read 60 rather than 59 before truncation.
        const double rate = std::trunc(1.0 / static_cast<double>(realDeltaTime) + 1e-3);
        fps = static_cast<int32_t>(std::clamp(rate, double(std::numeric_limits<int32_t>::min()),
                                              double(std::numeric_limits<int32_t>::max())));
    }
    fpsBuffer[static_cast<size_t>(fpsBufferIndex)] = fps;
    fpsBufferIndex = (fpsBufferIndex + 1) % static_cast<int32_t>(fpsBuffer.size());

    int64_t sum = 0;  // 60 entries of 32 bits cannot overflow 64
    for (int32_t v : fpsBuffer) sum += v;
    average = static_cast<int32_t>(sum / static_cast<int64_t>(fpsBuffer.size()));

    kest::Text* text = fpsText.Get();
    if (!text) return;
    text->SetText(fpsLabels[static_cast<size_t>(std::clamp(average, 0, 99))]);
    for (size_t i = fpsColors.size(); i-- > 0;) {
        if (fpsColors[i].MinimumFPS <= average) {
            text->color = fpsColors[i].Color;
            break;
        }
    }
}

}  // namespace KestTemplateNamespace
