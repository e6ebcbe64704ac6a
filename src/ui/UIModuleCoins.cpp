// UIModule: the coin counters, their pulse and the flying coins.
#include <algorithm>

#include "root/KestTemplate.h"
#include "runtime/assets/ObjectTemplate.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Engine.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UILayout.h"
#include "services/AudioModule.h"
#include "ui/IntegerTextLabel.h"
#include "ui/SpawnedCoin.h"
#include "ui/UIModule.h"

namespace KestTemplateNamespace {

// Shows the coin total and flies pooled coins from a screen point to the HUD counter.
// SpawnCollectedCoins splits a gain over coins popped from the pool, and a coin whose animation
// finishes pushes itself back. activeSpawnedCoins lists the coins in flight; their shared parent
// is switched on for a flight and off when that list empties. BuildCoinPool has to run first,
// since a flight without a pool spawns nothing, while SetTotalCoins works without one.
void UIModule::BuildCoinPool() {
    if (kest::RectTransform* parent = spawnedCoinParent.Get()) parent->GetSceneObject().SetActive(false);
    spawnedCoinsPool = std::make_unique<SimplePool<kest::Ref<SpawnedCoin>>>(
        16,
        [this]() -> kest::Ref<SpawnedCoin> {
            kest::ObjectTemplate* coinTemplate = spawnedCoinTemplate.Get();
            kest::RectTransform* parent = spawnedCoinParent.Get();
            if (!coinTemplate || !parent) return {};
            kest::SceneObject* object = coinTemplate->Instantiate(&parent->GetTransform());
            SpawnedCoin* coin = object ? object->GetComponent<SpawnedCoin>() : nullptr;
            if (!coin) return {};
            // The callback reaches the pool through the member when the coin lands, because the
            // member is not yet assigned while make_unique is still constructing the pool. It
            // holds a plain this, so the module must outlive its coins.
            coin->OnAnimationFinished = [this](SpawnedCoin& landed) {
                spawnedCoinsPool->Push(kest::Ref<SpawnedCoin>(&landed));
            };
            return kest::Ref<SpawnedCoin>(coin);
        },
        [this](kest::Ref<SpawnedCoin>& coin) {
            coin->GetSceneObject().SetActive(false);
            const auto it = std::find(activeSpawnedCoins.begin(), activeSpawnedCoins.end(), coin);
            // A coin that was not in flight is only deactivated; the parent is left as it is.
            if (it == activeSpawnedCoins.end()) return;
            activeSpawnedCoins.erase(it);
            if (activeSpawnedCoins.empty())
                if (kest::RectTransform* parent = spawnedCoinParent.Get()) parent->GetSceneObject().SetActive(false);
        },
        [this](kest::Ref<SpawnedCoin>& coin) {
            coin->GetSceneObject().SetActive(true);
            activeSpawnedCoins.push_back(coin);
        });
}

void UIModule::SetTotalCoins(int64_t totalCoins, bool animate) {
    if (totalCoins == displayedTotalCoins) return;
    // Coins arriving at the counter tick (the audio module spaces a burst's ticks out).
    if (animate && totalCoins > displayedTotalCoins)
        if (AudioModule* audio = KestTemplate::Audio.Get()) audio->PlaySound(AudioModule::Sound::Coin);
    displayedTotalCoins = totalCoins;
    if (kest::Text* text = mainMenuCoinsText.Get()) IntegerTextLabel::SetText(*text, totalCoins);
    kest::Text* text = totalCoinsText.Get();
    if (!text) return;
    IntegerTextLabel::SetText(*text, totalCoins);

    kest::RectTransform* pulse = totalCoinsTextAnim.Get();
    if (!animate || !pulse || !pulse->GetSceneObject().ActiveSelf()) return;
    kest::TweenService& tweens = kest::Engine::Current().Tweens();
    const kest::Ref<kest::Object> target(pulse);
    // Restarted, never stacked: a burst of landings would otherwise grow the counter for ever.
    tweens.KillByTarget(target, true);
    const kest::Ref<kest::RectTransform> ref(pulse);
    tweens
        .To<kest::Vec3>([ref] { return ref ? ref->GetTransform().LocalScale() : kest::Vec3(1); },
                        [ref](kest::Vec3 v) {
                            if (ref) ref->GetTransform().SetLocalScale(v);
                        },
                        kest::Vec3(1.25f), 0.133f)
        .SetLoops(2, kest::LoopType::Yoyo)
        .SetUpdate(kest::UpdateClock::Real)
        .SetTarget(target);
}

void UIModule::SpawnCollectedCoins(kest::Vec2 screenPos, int spawnedCoins, int gainedCoins, float scaleMultiplier,
                                   float spread) {
    if (spawnedCoins == 0) {
        if (gainedCoins != 0) SetTotalCoins(std::max<int64_t>(0, displayedTotalCoins + gainedCoins), true);
        return;
    }
    kest::RectTransform* parent = spawnedCoinParent.Get();
    if (parent && !parent->GetSceneObject().ActiveSelf()) parent->GetSceneObject().SetActive(true);
    kest::Text* counter = totalCoinsText.Get();
    if (spawnedCoins < 0 || !counter || !spawnedCoinsPool) return;
    // The coins fly to a counter the player can see: the HUD's, brought back when the level's end
    // has hidden it.
    if (!IsVisible(UIElementType::TotalCoinsText))
        Show(UIElementType::TotalCoinsText, UI_ELEMENTS_DEFAULT_TOGGLE_DURATION);
    if (parent) kest::UILayout::Refresh(*parent);  // coins convert screen points with it at once

    // The counter's centre in screen pixels, fresh even when the HUD moved this frame.
    kest::RectTransform& counterRect = counter->GetRectTransform();
    kest::UILayout::Refresh(counterRect);
    const kest::Rect r = counterRect.ScreenRect();
    const kest::Vec3 destination(r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0);

    kest::Random& random = kest::Runtime::Current().random;
    const int share = gainedCoins / spawnedCoins;
    int sum = 0;
    for (int i = 0; i < spawnedCoins; ++i) {
        kest::Ref<SpawnedCoin> coin = spawnedCoinsPool->Pop();
        kest::Vec2 start = screenPos;
        if (i > 0) start += spread * random.InsideUnitCircle();
        const float scale = random.Range(0.7f, 1.2f) * scaleMultiplier;
        const float speed = random.Range(0.78f, 1.0f);
        const int amount = i == spawnedCoins - 1 ? gainedCoins - sum : share;
        sum += amount;
        if (SpawnedCoin* c = coin.Get())
            c->Animate({start.x, start.y, 0}, destination, collectedCoinsScaleCurve, scale, speed, amount);
    }
}

}  // namespace KestTemplateNamespace
