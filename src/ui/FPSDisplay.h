// FPSDisplay: the frame-rate label of the FPSCounter element. Each frame it records the real frame
// rate in a ring of the last 60 frames and shows their average (unwritten slots count as 0, so the
// figure climbs over the first second) with two digits, coloured by the highest threshold reached.
// The labels "00".."99" are built once, so the per-frame step writes no new text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/ui/RectTransform.h"

namespace kest {
class Text;
class FieldRegistry;
}  // namespace kest

namespace KestTemplateNamespace {

class FPSDisplay : public kest::UIBehaviour {
public:
    struct FPSColor {
        kest::Color Color = kest::Color::White();
        int32_t MinimumFPS = 0;
    };

    // Ascending by MinimumFPS.
    std::vector<FPSColor> fpsColors;

    FPSDisplay();
    void Update() override;
    // One step with a given real frame time (the per-frame step passes the runtime's).
    void Step(float realDeltaTime);
    int32_t Average() const { return average; }

    static void RegisterFields(kest::FieldRegistry& r);

protected:
    void OnUIAwake() override;

private:
    std::array<std::string, 100> fpsLabels;
    kest::Ref<kest::Text> fpsText;
    std::array<int32_t, 60> fpsBuffer{};
    int32_t fpsBufferIndex = 0;
    int32_t average = 0;
};

}  // namespace KestTemplateNamespace
