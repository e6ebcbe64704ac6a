// UIModule: the menus around a level (main menu and settings, top bar, level completed, level failed,
// dialog) and the celebration effect.
#include <algorithm>
#include <limits>
#include <utility>

#include "kit/ParticlesHolder.h"
#include "root/KestTemplate.h"
#include "runtime/anim/Animator.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Engine.h"
#include "runtime/render/Camera.h"
#include "runtime/services/Haptics.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "services/AdsModule.h"
#include "services/AnalyticsModule.h"
#include "services/AudioModule.h"
#include "shop/ShopModule.h"
#include "ui/AnimationSystem.h"
#include "ui/UIModule.h"

namespace KestTemplateNamespace {
namespace {

using ButtonState = AudioModule::ButtonState;

// Does nothing when no audio module is registered, so the handlers below can request a click sound
// without checking first.
void PlayClick(ButtonState state) {
    if (AudioModule* audio = KestTemplate::Audio.Get()) audio->PlayButtonClickAudio(state);
}

// An empty reference is skipped, which lets the menu code switch optional buttons on and off
// without testing for them.
void SetInteractable(const kest::Ref<kest::Button>& button, bool value) {
    if (kest::Button* b = button.Get()) b->interactable = value;
}

// A missing button reports false, so a handler that passes this check may dereference the same
// button afterwards. AbsentOrInteractable gives the opposite answer for a missing button.
bool Interactable(const kest::Ref<kest::Button>& button) {
    kest::Button* b = button.Get();
    return b && b->IsInteractable();
}

// An absent optional button does not hold the countdown back.
bool AbsentOrInteractable(const kest::Ref<kest::Button>& button) {
    kest::Button* b = button.Get();
    return !b || b->IsInteractable();
}

// Adds to the listeners already on the button rather than replacing them.
void Listen(const kest::Ref<kest::Button>& button, std::function<void()> handler) {
    if (kest::Button* b = button.Get()) b->onClick.AddListener(std::move(handler));
}

// Calls a level-flow callback; an unset callback counts as a refusal.
bool Accepted(const UIModule::ButtonClickDelegate& callback) { return callback && callback(); }

}  // namespace

// The dimming covers alpha as well as the colour: an off icon gets 0.785 in all four channels, an
// on icon gets 1.
kest::Color UIModule::ToggleColor(bool on) {
    const float v = on ? 1.0f : 0.785f;
    return {v, v, v, v};
}

void UIModule::WireButtons() {
    Listen(startLevelButton, [this] { OnStartLevelButtonClicked(); });
    Listen(levelFailedRestartButton, [this] { OnLevelFailedRestartButtonClicked(); });
    Listen(levelFailedRestartButtonRewarded, [this] { OnLevelFailedRewardedRestartButtonClicked(); });
    Listen(levelFailedContinueButton, [this] { OnLevelFailedContinueButtonClicked(); });
    Listen(topRestartLevelButton, [this] { OnTopRestartButtonClicked(); });
    Listen(topSkipLevelButton, [this] { OnTopSkipButtonClicked(); });
    Listen(levelCompletedRestartButton, [this] { OnLevelCompletedRestartButtonClicked(); });
    Listen(levelCompletedNextLevelButton, [this] { OnLevelCompletedNextButtonClicked(); });
    Listen(settingsButton, [this] { OnSettingsButtonClicked(); });
    if (kest::Button* b = settingsVibrationButton.Get()) {
        b->onClick.AddListener([this] { OnVibrationButtonClicked(); });
        settingsVibrationImage = kest::Ref<kest::Image>(b->GetSceneObject().GetComponent<kest::Image>());
        // A device known to have no vibration (a browser without it) gets no switch that does nothing.
        const kest::Haptics* haptics = kest::Haptics::Current();
        if (haptics && haptics->Motor() == kest::HapticsMotor::Absent) b->GetSceneObject().SetActive(false);
    }
    if (kest::Button* b = settingsSoundButton.Get()) {
        b->onClick.AddListener([this] { OnSoundButtonClicked(); });
        settingsSoundImage = kest::Ref<kest::Image>(b->GetSceneObject().GetComponent<kest::Image>());
    }
    if (kest::Button* b = settingsMusicButton.Get()) {
        b->onClick.AddListener([this] { OnMusicButtonClicked(); });
        settingsMusicImage = kest::Ref<kest::Image>(b->GetSceneObject().GetComponent<kest::Image>());
    }
    RefreshSettingsImages();
    Listen(galleryButton, [this] { OnGalleryButtonClicked(); });
    Listen(shopButton, [this] { OnShopButtonClicked(); });
    Listen(dialogNoButton, [this] {
        if (IsVisible(UIElementType::Dialog)) OnDialogButtonClicked(false);
    });
    Listen(dialogYesButton, [this] {
        if (IsVisible(UIElementType::Dialog)) OnDialogButtonClicked(true);
    });
    if (kest::SceneObject* root = celebrationParticlesRoot.Get())
        if (auto* camera = root->GetComponent<kest::Camera>()) camera->renderType = kest::CameraRenderType::Overlay;
}

void UIModule::RefreshSettingsImages() {
    if (kest::Image* image = settingsVibrationImage.Get()) {
        const kest::Haptics* haptics = kest::Haptics::Current();
        image->color = ToggleColor(!haptics || haptics->VibrationEnabled());
    }
    if (kest::Image* image = settingsSoundImage.Get()) {
        AudioModule* audio = KestTemplate::Audio.Get();
        image->color = ToggleColor(!audio || audio->AudioEnabled());
    }
    if (kest::Image* image = settingsMusicImage.Get()) {
        AudioModule* audio = KestTemplate::Audio.Get();
        image->color = ToggleColor(!audio || audio->MusicEnabled());
    }
}

// ---- main menu -----------------------------------------------------------------------------------

void UIModule::OnMainMenuShown() {
    // Undoes the disabling done by an accepted start click, so the menu is usable again each time
    // it comes back.
    SetInteractable(startLevelButton, true);
    SetInteractable(galleryButton, true);
    SetInteractable(shopButton, true);
    if (settingsButton && settingsPanel) {
        // A scale tween still running from the last settings click would write over the zero scale
        // set below and leave the panel partly open while the flag says closed.
        kest::Engine::Current().Tweens().KillByTarget(kest::Ref<kest::Object>(settingsPanel.Get()), false);
        settingsPanelVisible = false;
        settingsPanel->GetTransform().SetLocalScale(kest::Vec3(0));
    }
}

// The level flow is asked before anything changes. If it refuses, the buttons stay usable and no
// sound plays, so the player can simply tap again. Once it accepts, all three menu buttons are
// locked so that a second tap cannot start another action during the transition.
void UIModule::OnStartLevelButtonClicked() {
    if (!IsVisible(UIElementType::MainMenu) || !Interactable(startLevelButton)) return;
    if (!Accepted(StartLevelButtonClicked)) return;
    SetInteractable(startLevelButton, false);
    SetInteractable(galleryButton, false);
    SetInteractable(shopButton, false);
    PlayClick(ButtonState::Positive);
}

void UIModule::OnGalleryButtonClicked() {
    if (!IsVisible(UIElementType::MainMenu)) return;
    Hide(UIElementType::MainMenu, UI_ELEMENTS_DEFAULT_TOGGLE_DURATION, 0);
    Show(UIElementType::GalleryMenu, UI_ELEMENTS_DEFAULT_TOGGLE_DURATION, 0.25f, 0);
    PlayClick(ButtonState::Neutral);
}

// Chooses between two kinds of shop. Without a shop module, or with an empty scene name, the shop
// is a menu of this UI and is shown in place of the main menu. Otherwise it is a scene of its own,
// reached through a fade.
void UIModule::OnShopButtonClicked() {
    if (!IsVisible(UIElementType::MainMenu)) return;
    ShopModule* shop = KestTemplate::Shop.Get();
    const std::string shopScene = shop ? shop->ShopScene() : std::string();
    if (shopScene.empty()) {
        Hide(UIElementType::MainMenu, UI_ELEMENTS_DEFAULT_TOGGLE_DURATION, 0);
        Show(UIElementType::ShopMenu, UI_ELEMENTS_DEFAULT_TOGGLE_DURATION, 0.25f, 0);
    } else {
        // Recorded before the fade begins, because once the shop scene has become active the index
        // of the scene the player came from can no longer be read from ActiveScene.
        shopPrecedingSceneIndex = kest::Runtime::Current().ActiveScene().BuildIndex();
        Hide(UIElementType::MainMenu, 0.25f, 0);
        StartRoutine(FadeToSceneRoutine(shopScene, 0.25f));
    }
    PlayClick(ButtonState::Neutral);
}

void UIModule::OnSettingsButtonClicked() {
    kest::RectTransform* panel = settingsPanel.Get();
    if (!panel) return;
    settingsPanelVisible = !settingsPanelVisible;
    kest::TweenService& tweens = kest::Engine::Current().Tweens();
    // The tween callbacks hold a reference rather than the raw pointer, since they run on later
    // frames when the panel may be gone.
    const kest::Ref<kest::RectTransform> ref(panel);
    tweens.KillByTarget(kest::Ref<kest::Object>(panel), false);
    // Runs on the real clock so that the panel still opens and closes while game time is paused or
    // slowed.
    tweens
        .To<kest::Vec3>([ref] { return ref ? ref->GetTransform().LocalScale() : kest::Vec3(0); },
                        [ref](kest::Vec3 v) {
                            if (ref) ref->GetTransform().SetLocalScale(v);
                        },
                        kest::Vec3(settingsPanelVisible ? 1.0f : 0.0f), 0.25f)
        .SetTarget(kest::Ref<kest::Object>(panel))
        .SetUpdate(kest::UpdateClock::Real);
    PlayClick(ButtonState::Neutral);
}

void UIModule::OnVibrationButtonClicked() {
    kest::Haptics* haptics = kest::Haptics::Current();
    if (!haptics) return;
    haptics->SetVibrationEnabled(!haptics->VibrationEnabled());
    RefreshSettingsImages();
    // The state is read after the toggle, so switching vibration on gives the positive click and
    // switching it off the negative one.
    PlayClick(haptics->VibrationEnabled() ? ButtonState::Positive : ButtonState::Negative);
}

void UIModule::OnSoundButtonClicked() {
    AudioModule* audio = KestTemplate::Audio.Get();
    if (!audio) return;
    audio->SetAudioEnabled(!audio->AudioEnabled());
    RefreshSettingsImages();
    // Requested after the setting has changed, so the click that turns sound on is asked for with
    // audio already enabled.
    PlayClick(ButtonState::Positive);
}

// As the vibration switch: the click says which way it went.
void UIModule::OnMusicButtonClicked() {
    AudioModule* audio = KestTemplate::Audio.Get();
    if (!audio) return;
    audio->SetMusicEnabled(!audio->MusicEnabled());
    RefreshSettingsImages();
    PlayClick(audio->MusicEnabled() ? ButtonState::Positive : ButtonState::Negative);
}

// ---- top bar -------------------------------------------------------------------------------------

void UIModule::OnTopRestartButtonClicked() {
    if (!Interactable(topRestartLevelButton)) return;
    if (!Accepted(RestartLevelButtonClicked)) return;
    SetInteractable(topRestartLevelButton, false);
    SetInteractable(topSkipLevelButton, false);
    PlayClick(ButtonState::Neutral);
}

void UIModule::OnTopSkipButtonClicked() {
    if (!Interactable(topSkipLevelButton)) return;
    if (!Accepted(SkipLevelButtonClicked)) return;
    SetInteractable(topSkipLevelButton, false);
    SetInteractable(topRestartLevelButton, false);
    // Started only after the level flow has accepted the skip; a refusal returns earlier with both
    // buttons still enabled.
    StartRoutine(ReEnableTopButtonsRoutine());
    PlayClick(ButtonState::Positive);
}

kest::Routine UIModule::ReEnableTopButtonsRoutine() {
    // The skip may open a rewarded ad that the player declines; the bar comes back either way.
    co_await kest::WaitRealSeconds{2};
    SetInteractable(topRestartLevelButton, true);
    SetInteractable(topSkipLevelButton, true);
}

// ---- level completed -----------------------------------------------------------------------------

void UIModule::SetLevelCompleteMenuType(LevelCompleteMenu value) {
    m_levelCompleteMenuType = value;
    if (kest::Text* text = levelCompletedText.Get()) text->SetEnabled(value != LevelCompleteMenu::DirectFadeOut);
    const bool buttons = value == LevelCompleteMenu::ShowButtons;
    if (kest::Button* b = levelCompletedRestartButton.Get()) b->GetSceneObject().SetActive(buttons);
    if (kest::Button* b = levelCompletedNextLevelButton.Get()) b->GetSceneObject().SetActive(buttons);
}

void UIModule::OnLevelCompletedMenuShown() {
    SetInteractable(levelCompletedRestartButton, true);
    SetInteractable(levelCompletedNextLevelButton, true);
    // The top bar is made unresponsive before it is hidden, so a tap during the hide animation
    // cannot restart or skip a level that is already complete.
    if (kest::Button* b = topRestartLevelButton.Get()) {
        b->interactable = false;
        Hide(UIElementType::TopRestartButton, UI_ELEMENTS_DEFAULT_TOGGLE_DURATION, 0);
    }
    if (kest::Button* b = topSkipLevelButton.Get()) {
        b->interactable = false;
        Hide(UIElementType::TopSkipLevelButton, UI_ELEMENTS_DEFAULT_TOGGLE_DURATION, 0);
    }
    switch (m_levelCompleteMenuType) {
        // Nothing to start here: the flow waits for the player to press restart or next.
        case LevelCompleteMenu::ShowButtons: break;
        case LevelCompleteMenu::DirectFadeOut:
            // No wait: the next level is asked for before Show returns.
            if (NextLevelButtonClicked) NextLevelButtonClicked();
            break;
        case LevelCompleteMenu::ShowTextThenFadeOut: StartRoutine(ContinueToNextLevelRoutine()); break;
    }
}

kest::Routine UIModule::ContinueToNextLevelRoutine() {
    // Real time, so the text stays up for one second even if the game is paused. The callback's
    // answer is ignored because there is no button to lock.
    co_await kest::WaitRealSeconds{1};
    if (NextLevelButtonClicked) NextLevelButtonClicked();
}

void UIModule::OnLevelCompletedRestartButtonClicked() {
    // Both checks are needed: a menu that is not visible may still have enabled buttons, and a
    // visible one may already have accepted a click.
    if (!IsVisible(UIElementType::LevelCompletedMenu) || !Interactable(levelCompletedRestartButton)) return;
    if (!Accepted(RestartLevelButtonClicked)) return;
    SetInteractable(levelCompletedRestartButton, false);
    SetInteractable(levelCompletedNextLevelButton, false);
    PlayClick(ButtonState::Neutral);
}

void UIModule::OnLevelCompletedNextButtonClicked() {
    if (!IsVisible(UIElementType::LevelCompletedMenu) || !Interactable(levelCompletedNextLevelButton)) return;
    if (!Accepted(NextLevelButtonClicked)) return;
    SetInteractable(levelCompletedNextLevelButton, false);
    SetInteractable(levelCompletedRestartButton, false);
    PlayClick(ButtonState::Positive);
}

// ---- level failed --------------------------------------------------------------------------------

void UIModule::SetLevelFailedMenuType(LevelFailedMenu value) {
    m_levelFailedMenuType = value;
    if (kest::Animator* a = levelFailedRestartOnlyModeAnim.Get())
        a->GetSceneObject().SetActive(value == LevelFailedMenu::RestartOnly);
    if (kest::Animator* a = levelFailedAllowSkipModeAnim.Get())
        a->GetSceneObject().SetActive(value == LevelFailedMenu::AllowSkip);
}

void UIModule::OnLevelFailedMenuShown() {
    // A previous failure may have left these disabled. The countdown also depends on it, since it
    // stands still while the rewarded or continue button is present but not interactable.
    SetInteractable(levelFailedRestartButton, true);
    SetInteractable(levelFailedRestartButtonRewarded, true);
    SetInteractable(levelFailedContinueButton, true);
    // The simple mode has no countdown and leaves the top bar as it is, hence the early return.
    if (m_levelFailedMenuType == LevelFailedMenu::RestartOnly) {
        if (kest::Animator* a = levelFailedRestartOnlyModeAnim.Get()) a->Play("LevelFailedPanelAppear", 0, 0);
        return;
    }
    if (kest::Button* b = topRestartLevelButton.Get()) b->GetSceneObject().SetActive(false);
    if (kest::Button* b = topSkipLevelButton.Get()) b->GetSceneObject().SetActive(false);
    // A second show restarts the countdown rather than running two.
    StopLevelFailedCountdown();
    levelFailedAdvancedRoutine = StartRoutine(LevelFailedAdvancedAnimationRoutine());
}

// May be called when no countdown is running. The stored handle is emptied in the same step that
// passes it to StopRoutine, so a second call finds nothing to stop.
void UIModule::StopLevelFailedCountdown() {
    if (!levelFailedAdvancedRoutine) return;
    StopRoutine(std::exchange(levelFailedAdvancedRoutine, kest::RoutineHandle{}));
}

// Runs in three stages: play the panel's entrance and wait for its length, drain the ring, then
// press continue on the player's behalf. It waits and counts in real time, so a paused game does
// not hold it up.
kest::Routine UIModule::LevelFailedAdvancedAnimationRoutine() {
    if (kest::Image* i = levelFailedCountdown.Get()) i->SetFillAmount(1);
    if (kest::Image* i = levelFailedCountdownOutline.Get()) i->SetFillAmount(1);
    // Stays 0 when there is no animator, and the countdown then starts without an entrance delay.
    float appear = 0;
    if (kest::Animator* a = levelFailedAllowSkipModeAnim.Get()) {
        a->Play("LevelFailedPanelAppearAdvancedVariant", 0, 0);
        appear = a->GetCurrentAnimatorStateInfo(0).length;
    }
    co_await kest::WaitRealSeconds{appear};

    float fill = 1;
    const AnalyticsModule* analytics = KestTemplate::Analytics.Get();
    const float seconds = analytics ? analytics->GetRemoteFloatValue("fail_v2_timer", 5) : 5.0f;
    // Fill lost per second. With the default of 5 seconds the speed is 0.2, so a frame of 0.02
    // seconds takes off 0.004 and the ring empties in about 250 frames. A zero or negative setting
    // gets a huge speed instead of a division by zero, which empties the ring on the first frame
    // that has any length.
    const float speed = seconds > 0 ? 1.0f / seconds : 1e9f;
    kest::Runtime& rt = kest::Runtime::Current();
    while (fill > 0) {
        // While either button is disabled the fill is left alone but the loop keeps running, so
        // the countdown pauses and later resumes from the same value.
        if (AbsentOrInteractable(levelFailedRestartButtonRewarded) && AbsentOrInteractable(levelFailedContinueButton)) {
            fill = std::max(0.0f, fill - speed * rt.time.unscaledDeltaTime);
            if (kest::Image* i = levelFailedCountdown.Get()) i->SetFillAmount(fill);
            // The outline runs slightly ahead of the ring: at a fill of 0.5 it shows 0.515. The
            // cap keeps it at 1 near the start.
            if (kest::Image* i = levelFailedCountdownOutline.Get()) i->SetFillAmount(std::min(1.0f, fill + 0.015f));
        }
        // The frame that empties the ring still shows it empty; the press comes one frame later.
        co_await kest::NextFrame{};
    }
    // Cleared before the press, because the continue handler calls StopLevelFailedCountdown and
    // would otherwise stop the very routine that is calling it.
    levelFailedAdvancedRoutine = {};
    // Goes through the button's own listeners, so the automatic press passes the same visibility,
    // alpha and acceptance checks as a tap.
    if (kest::Button* b = levelFailedContinueButton.Get()) b->onClick.Invoke();
}

void UIModule::OnLevelFailedRestartButtonClicked() {
    if (!IsVisible(UIElementType::LevelFailedMenu) || !Interactable(levelFailedRestartButton)) return;
    if (!Accepted(RestartLevelButtonClicked)) return;
    SetInteractable(levelFailedRestartButton, false);
    SetInteractable(topRestartLevelButton, false);
    SetInteractable(topSkipLevelButton, false);
    PlayClick(ButtonState::Neutral);
}

void UIModule::OnLevelFailedContinueButtonClicked() {
    kest::Button* button = levelFailedContinueButton.Get();
    // Interactable is false for a missing button, so the pointer fetched above is valid past this
    // line.
    if (!IsVisible(UIElementType::LevelFailedMenu) || !Interactable(levelFailedContinueButton)) return;
    // The button fades in with the panel: a tap before its label is readable does not count.
    const kest::Text* label = button->GetSceneObject().GetComponent<kest::Text>();
    // A button without a text component on its own object skips this test. Written as a negated
    // comparison, it also rejects an alpha that is not a number.
    if (label && !(label->color.a > 0.1f)) return;
    if (!Accepted(NextLevelButtonClicked)) return;
    SetInteractable(levelFailedContinueButton, false);
    SetInteractable(levelFailedRestartButtonRewarded, false);
    SetInteractable(topRestartLevelButton, false);
    SetInteractable(topSkipLevelButton, false);
    // Stops the timer after a tap. When the countdown itself made the press, the handle is already
    // empty and this does nothing.
    StopLevelFailedCountdown();
    const AnalyticsModule* analytics = KestTemplate::Analytics.Get();
    // The interstitial is skipped only when the remote flag is on; without analytics, or with the
    // default of false, it stays due.
    if (analytics && analytics->GetRemoteBoolValue("fail_v2_skip_interstitial", false))
        if (AdsModule* ads = KestTemplate::Ads.Get()) ads->SkipNextInterstitialAd();
    PlayClick(ButtonState::Neutral);
}

void UIModule::OnLevelFailedRewardedRestartButtonClicked() {
    kest::Button* button = levelFailedRestartButtonRewarded.Get();
    AdsModule* ads = KestTemplate::Ads.Get();
    if (!IsVisible(UIElementType::LevelFailedMenu) || !Interactable(levelFailedRestartButtonRewarded)) return;
    // Tested before the countdown is stopped, so a tap with no ad ready leaves the timer running.
    if (!ads || !ads->IsRewardedAdAvailable()) return;
    const kest::Image* image = button->GetSceneObject().GetComponent<kest::Image>();
    if (image && !(image->color.a > 0.1f)) return;
    // Otherwise the timer could run out during the ad and press continue, moving to the next level
    // while the player is earning a retry.
    StopLevelFailedCountdown();
    // The reward arrives later, when the module may have been destroyed, so the callback checks a
    // reference instead of capturing this.
    kest::Ref<UIModule> self(this);
    ads->ShowRewardedAd(
        [self](const AdsModule::RewardedAdReward&) {
            UIModule* ui = self.Get();
            if (!ui) return;
            SetInteractable(ui->levelFailedContinueButton, false);
            SetInteractable(ui->topRestartLevelButton, false);
            SetInteractable(ui->topSkipLevelButton, false);
            if (ui->RestartLevelButtonClicked) ui->RestartLevelButtonClicked();
            // The player has just watched a rewarded ad, so the next interstitial is dropped.
            if (AdsModule* a = KestTemplate::Ads.Get()) a->SkipNextInterstitialAd();
        },
        "level_fail_v2_retry");
    PlayClick(ButtonState::Neutral);
}

// ---- dialog --------------------------------------------------------------------------------------

void UIModule::ShowDialog(std::string_view label, std::function<void()> yesButtonAction,
                          std::function<void()> noButtonAction, float duration) {
    if (kest::Text* text = dialogLabel.Get()) text->SetText(label);
    dialogYesButtonAction = std::move(yesButtonAction);
    dialogNoButtonAction = std::move(noButtonAction);
    Show(UIElementType::Dialog, duration, 0, 0);
}

void UIModule::OnDialogButtonClicked(bool yesButtonClicked) {
    // Taken before the hide, whose hook forgets both actions.
    std::function<void()> action = yesButtonClicked ? dialogYesButtonAction : dialogNoButtonAction;
    Hide(UIElementType::Dialog, UI_ELEMENTS_DEFAULT_TOGGLE_DURATION, 0);
    // Called after the hide, so an action that opens another dialog has its Show come last.
    if (action) action();
    PlayClick(ButtonState::Neutral);
}

// ---- celebration ---------------------------------------------------------------------------------

void UIModule::PlayCelebrationParticles() {
    ParticlesHolder* particles = celebrationParticles.Get();
    kest::Camera* mainCamera = kest::Camera::Main();
    kest::SceneObject* root = celebrationParticlesRoot.Get();
    if (!particles || !mainCamera || !root) return;
    kest::Camera* camera = root->GetComponent<kest::Camera>();
    if (camera) mainCamera->AddOverlay(*camera);  // adding one already listed does nothing
    // The job carries everything needed to undo this setup once the particles stop. It keeps the
    // main camera used here, so the overlay is removed from the camera it was added to even if
    // another has become main since.
    DeactivateOnParticlesStopJob& job = AnimationSystem<DeactivateOnParticlesStopJob>::NewAnimation();
    job.target = kest::Ref<kest::SceneObject>(root);
    job.particles = kest::Ref<ParticlesHolder>(particles);
    job.particlesRenderCamera = kest::Ref<kest::Camera>(camera);
    job.mainCamera = kest::Ref<kest::Camera>(mainCamera);
    // An earlier job or ClearCelebrationParticles may have left the root inactive, so it is
    // switched on before Play.
    root->SetActive(true);
    particles->Play();
}

// Stops the effect and hides the root straight away. Taking the overlay off the main camera is
// left to the job's Execute.
void UIModule::ClearCelebrationParticles() {
    ParticlesHolder* particles = celebrationParticles.Get();
    if (!particles) return;
    particles->Stop(true);
    if (kest::SceneObject* root = celebrationParticlesRoot.Get()) root->SetActive(false);
}

// Returns true to be called again and false when finished. While the particles play it changes
// nothing; afterwards it hides the root and detaches the overlay camera, provided both cameras
// still exist.
bool UIModule::DeactivateOnParticlesStopJob::Execute(float deltaTime) {
    ParticlesHolder* holder = particles.Get();
    kest::SceneObject* root = target.Get();
    if (!holder || !root) return false;
    // Completing the job (an infinite step) ends the effect at once.
    if (holder->IsPlaying() && deltaTime != std::numeric_limits<float>::infinity()) return true;
    root->SetActive(false);
    kest::Camera* overlay = particlesRenderCamera.Get();
    kest::Camera* main = mainCamera.Get();
    if (overlay && main) main->RemoveOverlay(*overlay);
    return false;
}

}  // namespace KestTemplateNamespace
