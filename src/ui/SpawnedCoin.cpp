#include "ui/SpawnedCoin.h"

#include <algorithm>

#include "root/KestTemplate.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Runtime.h"
#include "runtime/ui/Image.h"
#include "ui/CurrencyIconHolder.h"
#include "ui/UIModule.h"

namespace KestTemplateNamespace {

void SpawnedCoin::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<SpawnedCoin>("SpawnedCoin").Field("coinIcon", &SpawnedCoin::coinIcon);
}

void SpawnedCoin::Animate(kest::Vec3 start, kest::Vec3 end, const kest::Curve& curve, float scale, float speed,
                          int32_t reward) {
    // Screen pixels to the parent's local space; the parent is a rectangle laid out on the canvas.
    kest::Transform* parent = GetTransform().Parent();
    // Without a parent, or with one that has no RectTransform, the point passes through unchanged;
    // a converted point gets z = 0.
    auto toLocal = [parent](kest::Vec3 screen) {
        if (!parent) return screen;
        if (auto* rect = kest::RectTransform::Of(parent->GetSceneObject())) {
            const kest::Vec2 local = rect->ScreenToLocal({screen.x, screen.y});
            return kest::Vec3(local.x, local.y, 0);
        }
        return screen;
    };
    startPos = toLocal(start);
    destination = toLocal(end);
    scaleCurve = curve;
    scaleMultiplier = scale;
    timeMultiplier = speed;
    rewardAmount = reward;

    const float tilt = kest::Runtime::Current().random.Range(-15.0f, 15.0f);
    GetTransform().SetLocalRotation(kest::QuatFromEulerDegrees({0, 0, tilt}));
    if (kest::Sprite* icon = CurrencyIconHolder::Icon())
        if (kest::Image* image = coinIcon.Get()) image->sprite = kest::Ref<kest::Sprite>(icon);
    t = 0;
    Step(0);  // placed before it is first drawn
}

void SpawnedCoin::Update() { Step(kest::Runtime::Current().time.unscaledDeltaTime); }

void SpawnedCoin::Step(float realDelta) {
    // t is a fraction of the flight, not seconds: a timeMultiplier of 2 lands the coin after half
    // a second.
    t += realDelta * timeMultiplier;
    if (t < 1) {
        // Squaring t eases the motion in: at t = 0.5 the coin has covered a quarter of the path.
        // The scale curve reads t unsquared.
        GetTransform().SetLocalPosition(startPos + (destination - startPos) * (t * t));
        GetTransform().SetLocalScale(kest::Vec3(scaleCurve.Evaluate(t) * scaleMultiplier));
        return;
    }
    if (UIModule* ui = KestTemplate::UI.Get())
        ui->SetTotalCoins(std::max<int64_t>(0, ui->DisplayedTotalCoins() + rewardAmount), true);
    // Runs last, as the handler may reuse the coin. t stays at or above 1, so a further Step would
    // pay again unless the handler stops the updates or calls Animate.
    if (OnAnimationFinished) OnAnimationFinished(*this);
}

}  // namespace KestTemplateNamespace
