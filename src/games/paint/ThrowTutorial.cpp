#include "games/paint/ThrowTutorial.h"

#include <algorithm>
#include <cmath>

#include "games/paint/InputController.h"
#include "games/paint/Level.h"
#include "games/paint/LevelFlow.h"
#include "games/paint/LevelManager.h"
#include "games/paint/Thrower.h"
#include "kit/screen/ScreenUtilities.h"
#include "root/KestTemplate.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Time.h"
#include "runtime/core/Transform.h"
#include "runtime/render/Camera.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "ui/UIModule.h"

namespace {
constexpr float kToggle = KestTemplateNamespace::UIModule::UI_ELEMENTS_DEFAULT_TOGGLE_DURATION;
}

void ThrowTutorial::Start() {
    kest::Ref<ThrowTutorial> self(this);
    LevelFlow::SubscribeGameStarted([self] {
        if (ThrowTutorial* t = self.Get()) t->OnLevelStarted();
    });
}

void ThrowTutorial::OnLevelStarted() {
    Tutorial* kit = tutorial.Get();
    const LevelManager* manager = kest::Runtime::Current().FindComponent<LevelManager>();
    if (!kit || !manager || manager->currentLevel != FIRST_LEVEL || kit->IsItShown()) return;
    kit->Show();
    if (!kit->Showing()) return;
    showing = true;
    shownFor = 0;
    if (KestTemplateNamespace::UIModule* ui = KestTemplate::UI.Get())
        ui->Show(KestTemplateNamespace::UIElementType::SwipeTutorial, kToggle, 0, 0);
    if (InputController* input = InputController::instance.Get()) {
        kest::Ref<ThrowTutorial> self(this);
        releaseListener = input->realese.AddListener([self] {
            if (ThrowTutorial* t = self.Get()) t->OnRelease();
        });
    }
}

// A release that throws: the player's thrower may throw and the pull is not nothing.
void ThrowTutorial::OnRelease() {
    const Level* level = Level::instance.Get();
    const Thrower* player = level ? level->player.Get() : nullptr;
    const InputController* input = InputController::instance.Get();
    if (!showing || !player || !player->move || !input || glm::length(input->input) < 0.05f) return;
    Finish();
}

void ThrowTutorial::Finish() {
    showing = false;
    if (Tutorial* kit = tutorial.Get()) kit->Hide();
    if (KestTemplateNamespace::UIModule* ui = KestTemplate::UI.Get())
        ui->Hide(KestTemplateNamespace::UIElementType::SwipeTutorial, kToggle, 0);
    if (InputController* input = InputController::instance.Get(); input && releaseListener)
        input->realese.RemoveListener(releaseListener);
    releaseListener = 0;
}

void ThrowTutorial::Update() {
    if (!showing) return;
    // The level ended before a throw: the level-end menu takes the screen.
    if (!LevelFlow::IsPlaying()) {
        Finish();
        return;
    }
    kest::Image* image = finger.Get();
    const Level* level = Level::instance.Get();
    const Thrower* player = level ? level->player.Get() : nullptr;
    const kest::Camera* camera = kest::Camera::Main();
    if (!image || !player || !camera) return;
    shownFor += kest::Time::UnscaledDeltaTime();
    // One demonstration: touch the blob, pull back down the screen, hold, lift (fade), again.
    const float t = std::fmod(shownFor, DRAG_SECONDS) / DRAG_SECONDS;
    const float pull = std::clamp((t - 0.15f) / 0.5f, 0.0f, 1.0f);
    const float eased = pull * pull * (3 - 2 * pull);
    const float alpha = t < 0.08f ? t / 0.08f : t > 0.85f ? std::max(0.0f, (1 - t) / 0.15f) : 1.0f;
    const kest::ScreenState& screen = kest::Runtime::Current().screen;
    const kest::Vec3 blob = camera->WorldToScreenPoint(player->GetTransform().Position());
    kest::Canvas* canvas = image->GetComponentInParent<kest::Canvas>();
    const float scale = canvas ? canvas->RootCanvas().ScaleFactorFor(kest::Vec2(
                                     static_cast<float>(screen.width), static_cast<float>(screen.height)))
                               : 1.0f;
    const kest::Vec2 at =
        kest::Vec2(blob.x, blob.y - eased * DRAG_SCREEN_SHARE * static_cast<float>(screen.height));
    image->GetRectTransform().SetAnchoredPosition(at / scale);
    image->color.a = alpha;
}

void ThrowTutorial::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<ThrowTutorial>("ThrowTutorial")
        .Field("tutorial", &ThrowTutorial::tutorial)
        .Field("finger", &ThrowTutorial::finger);
}
