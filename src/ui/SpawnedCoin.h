// SpawnedCoin: one flying coin icon of the collected-coin burst. The UI module takes it from its pool,
// calls Animate, and the coin flies in its own per-frame step (real time) from its start point to the
// HUD counter, accelerating; on landing it adds its share to the displayed total and raises
// OnAnimationFinished, which hands it back to the pool. Lives under the module's coin container.
#pragma once

#include <cstdint>
#include <functional>

#include "runtime/assets/Curve.h"
#include "runtime/core/Math.h"
#include "runtime/ui/RectTransform.h"

namespace kest {
class Image;
class FieldRegistry;
}  // namespace kest

namespace KestTemplateNamespace {

class SpawnedCoin : public kest::UIBehaviour {
public:
    using AnimationFinishedDelegate = std::function<void(SpawnedCoin&)>;

    kest::Ref<kest::Image> coinIcon;

    kest::Vec3 startPos{0};
    kest::Vec3 destination{0};
    kest::Curve scaleCurve;
    float scaleMultiplier = 1;
    float t = 0;
    float timeMultiplier = 1;
    int32_t rewardAmount = 0;
    AnimationFinishedDelegate OnAnimationFinished;

    // Positions are in the coin's parent's parent space (the UI module's screen-pixel space): they
    // are converted into the coin's parent's local space here.
    void Animate(kest::Vec3 startPos, kest::Vec3 destination, const kest::Curve& scaleCurve, float scaleMultiplier,
                 float timeMultiplier, int32_t rewardAmount);
    void Update() override;

    static void RegisterFields(kest::FieldRegistry& r);

private:
    void Step(float realDelta);
};

}  // namespace KestTemplateNamespace
