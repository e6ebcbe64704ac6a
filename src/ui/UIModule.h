// UIModule: the template's UI module, reached everywhere as KestTemplate::UI. It owns every menu,
// panel and HUD widget as a UIElement and is the only place that shows or hides them; it runs the
// scene fade, turns menu taps into the level flow's four button callbacks, shows the coin counters and
// the flying coins, the stage bar and the HUD labels, plays the celebration effect, and runs the two
// panels a level flow may put after a won level: the bonus reward menu (a coin reward multiplied by a
// rewarded ad, read off a swinging stick or fixed) and the next-unlock panel (one step towards the
// shop's next free item, then its equip button). Both end in, or run beside, the level-completed menu.
//
// Lifetime: the module sits in the template root's tree and lives for the whole run; the scene-bound
// level flow (GameManager) sets the callbacks and menu variants again after every scene load.
// Order at creation (Awake): elements are registered (everything under a canvas ends hidden), the coin
// pool is built, then the buttons are wired and the bonus menu's variant and caption are applied. Transitions, delayed shows and the coin flights run in
// real time, so they keep going while the game time scale is 0. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/SimplePool.h"
#include "runtime/assets/Curve.h"
#include "runtime/core/CallbackList.h"
#include "runtime/core/Component.h"
#include "runtime/core/Routine.h"
#include "ui/IAnimationJob.h"
#include "ui/UIElement.h"

#include "base/ParticlesHolder.h"
#include "base/PointerEventListener.h"
#include "runtime/anim/Animator.h"
#include "runtime/assets/ObjectTemplate.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Texture.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

namespace kest {
class FieldRegistry;
}

namespace KestTemplateNamespace {

class CustomizationItem;
class SpawnedCoin;

class UIModule : public kest::Component {
public:
    static constexpr float UI_ELEMENTS_DEFAULT_TOGGLE_DURATION = -0.25f;
    static constexpr float DEFAULT_FADE_DURATION = 0.25f;

    // A menu button's callback into the level flow: true when the tap was accepted.
    using ButtonClickDelegate = std::function<bool()>;
    using UIElementDelegate = kest::CallbackList<UIElementType>;

    enum class LevelCompleteMenu : int32_t { ShowButtons = 0, ShowTextThenFadeOut = 1, DirectFadeOut = 2 };
    enum class LevelFailedMenu : int32_t { RestartOnly = 0, AllowSkip = 1 };
    enum class BonusLevelRewardMenu : int32_t { RotatingStick = 0, PredefinedMultiplier = 1 };

    // Shows or hides a UI element when it fires; never cancelled, always valid.
    class UIElementSetVisibilityJob : public IAnimationJob {
    public:
        UIElementType type = UIElementType::TotalCoinsText;
        bool shouldShow = true;
        float duration = 0;
        float autoHideInSeconds = 0;
        float t = 0;  // seconds left

        bool Execute(float deltaTime) override;
        bool CheckAnimatedObject(const kest::Object*) const override { return false; }
        bool IsValid() const override { return true; }
        void Clear() override {}
    };

    // Switches the celebration effect off once its particles have stopped, and takes its camera off
    // the main camera's overlay list.
    class DeactivateOnParticlesStopJob : public IAnimationJob {
    public:
        kest::Ref<kest::SceneObject> target;
        kest::Ref<ParticlesHolder> particles;
        kest::Ref<kest::Camera> particlesRenderCamera;
        kest::Ref<kest::Camera> mainCamera;

        bool Execute(float deltaTime) override;
        bool CheckAnimatedObject(const kest::Object* animatedObject) const override {
            return animatedObject && target.Get() == animatedObject;
        }
        bool IsValid() const override { return target && particles; }
        void Clear() override {
            target.Reset();
            particles.Reset();
        }
    };

    // ---- authored: elements (visibility) ------------------------------------------------------
    UIElement fadeOverlay;
    std::vector<UIElement> uiElements;

    // ---- authored: menus ----------------------------------------------------------------------
    kest::Ref<kest::Button> topRestartLevelButton, topSkipLevelButton;
    kest::Ref<kest::RectTransform> settingsPanel;
    bool settingsPanelVisible = false;
    kest::Ref<kest::Button> startLevelButton, galleryButton, shopButton, settingsButton;
    kest::Ref<kest::Button> settingsVibrationButton, settingsSoundButton;
    kest::Ref<kest::Image> settingsVibrationImage, settingsSoundImage;  // found at creation
    // Optional: the music switch beside the sound switch (the audio module's "MusicEnabled").
    kest::Ref<kest::Button> settingsMusicButton;
    kest::Ref<kest::Image> settingsMusicImage;  // found at creation
    // Optional: the main menu's title label; a game scene names its own title with a MenuTitle.
    kest::Ref<kest::Text> mainMenuTitle;
    kest::Ref<kest::Animator> levelFailedRestartOnlyModeAnim, levelFailedAllowSkipModeAnim;
    kest::Ref<kest::Button> levelFailedRestartButton, levelFailedRestartButtonRewarded, levelFailedContinueButton;
    kest::Ref<kest::Image> levelFailedCountdown, levelFailedCountdownOutline;
    kest::Ref<kest::Button> levelCompletedRestartButton, levelCompletedNextLevelButton;
    kest::Ref<kest::Text> levelCompletedText;
    kest::Ref<kest::Text> dialogLabel;
    kest::Ref<kest::Button> dialogNoButton, dialogYesButton;
    kest::Ref<ParticlesHolder> celebrationParticles;
    kest::Ref<kest::SceneObject> celebrationParticlesRoot;

    // ---- authored: coins ----------------------------------------------------------------------
    kest::Ref<kest::Text> totalCoinsText;
    kest::Ref<kest::RectTransform> totalCoinsTextAnim;
    kest::Curve collectedCoinsScaleCurve;
    kest::Ref<kest::Text> mainMenuCoinsText;
    kest::Ref<kest::ObjectTemplate> spawnedCoinTemplate;
    kest::Ref<kest::RectTransform> spawnedCoinParent;

    // ---- authored: HUD ------------------------------------------------------------------------
    kest::Ref<kest::Text> currentStageText, nextStageText;
    std::vector<kest::Ref<kest::Image>> progressbarSlots;
    kest::Ref<kest::Sprite> progressbarInactive, progressbarInactiveBonus, progressbarActive;
    kest::Ref<kest::Text> topCurrentLevelText;
    kest::Ref<kest::Text> swipeTutorialText, tapToDoStuffTutorialText;
    kest::Ref<kest::Text> calloutText;
    // The line on the level-end menus that says what decided the level (one label per menu panel:
    // the completed menu, both failed variants); optional, written together by LevelEndDetailLabel.
    std::vector<kest::Ref<kest::Text>> levelEndDetailTexts;

    // ---- authored: bonus reward menu ---------------------------------------------------------
    // Roots of the RotatingStick and PredefinedMultiplier variants; both required.
    kest::Ref<kest::SceneObject> bonusLevelRewardV1, bonusLevelRewardV2;
    kest::Ref<kest::Text> bonusLevelRewardV1Amount, bonusLevelRewardV2Amount;
    kest::Ref<kest::Text> bonusLevelRewardV2ClaimText;  // required
    // The stick variant's ad button reacts on pointer down (the stick stops under the finger), so it
    // is a pointer listener; the button on the same object only carries the interactable state.
    kest::Ref<PointerEventListener> bonusLevelRewardV1AdButton;
    kest::Ref<kest::Button> bonusLevelRewardV1AdDummyButton;  // found at creation
    kest::Ref<kest::Button> bonusLevelRewardV2AdButton;
    kest::Ref<kest::Button> bonusLevelRewardV1ContinueButton, bonusLevelRewardV2ContinueButton;
    kest::Ref<kest::Animator> bonusLevelRewardBarStick;  // required; disabling it freezes the stick
    // Angle bounds in degrees, ascending: the stick inside the first pays most (see RotatingStickMultiplier).
    std::vector<float> bonusLevelRewardBarStickAngles;
    // The menu has been answered (reward given or continued) since it was last shown.
    bool bonusLevelRewardGiven = false;

    // ---- authored: next-unlock panel ----------------------------------------------------------
    kest::Ref<kest::Image> nextUnlockIcon;
    kest::Ref<kest::Image> nextUnlockProgress;  // its fill amount is the bar
    kest::Ref<kest::Text> nextUnlockProgressText;
    kest::Ref<kest::Animator> nextUnlockUnlockedAnim;
    kest::Ref<kest::SceneObject> nextUnlockLockIcon;
    kest::Ref<kest::Button> nextUnlockEquipButton;
    // The item the panel shows, or none.
    kest::Ref<CustomizationItem> nextUnlock;

    // ---- the level flow's answers to taps ----------------------------------------------------
    ButtonClickDelegate StartLevelButtonClicked;
    ButtonClickDelegate RestartLevelButtonClicked;
    ButtonClickDelegate NextLevelButtonClicked;
    ButtonClickDelegate SkipLevelButtonClicked;

    // Raised at the end of every immediate Show of a registered type.
    UIElementDelegate OnUIElementShown;

    UIModule();
    ~UIModule() override;
    void Awake() override;

    // ---- visibility ---------------------------------------------------------------------------
    void Show(UIElementType target, float duration, float delay = 0, float autoHideInSeconds = 0);
    void Hide(UIElementType target, float duration, float delay = 0);
    bool IsVisible(UIElementType target) const;
    void HideAllHUDElements(float duration);
    void HideAllTutorials(float duration);
    void HideAllMenus(float duration);
    void HideAllUIElements(float duration);
    // The registered element of a type, or null.
    UIElement* Find(UIElementType target) const;

    void FadeOut(float duration) { fadeOverlay.Show(duration); }
    void FadeIn(float duration) { fadeOverlay.Hide(duration); }
    kest::Routine FadeOutRoutine(float duration);
    kest::Routine FadeInRoutine(float duration);
    void FadeToScene(int sceneBuildIndex, float duration);
    void FadeToScene(std::string sceneName, float duration);
    kest::Routine FadeToSceneRoutine(int sceneBuildIndex, float duration);
    kest::Routine FadeToSceneRoutine(std::string sceneName, float duration);

    // ---- menus --------------------------------------------------------------------------------
    LevelCompleteMenu LevelCompleteMenuType() const { return m_levelCompleteMenuType; }
    void SetLevelCompleteMenuType(LevelCompleteMenu value);
    LevelFailedMenu LevelFailedMenuType() const { return m_levelFailedMenuType; }
    void SetLevelFailedMenuType(LevelFailedMenu value);
    int ShopPrecedingSceneIndex() const { return shopPrecedingSceneIndex; }

    void ShowDialog(std::string_view label, std::function<void()> yesButtonAction,
                    std::function<void()> noButtonAction, float duration);
    void PlayCelebrationParticles();
    void ClearCelebrationParticles();

    // ---- bonus reward menu (shown with Show(BonusLevelRewardMenu, ...)) ------------------------
    int32_t BonusLevelRewardAmount() const { return m_bonusLevelRewardAmount; }
    // Also writes both amount labels.
    void SetBonusLevelRewardAmount(int32_t value);
    int32_t BonusLevelRewardV2Multiplier() const { return m_bonusLevelRewardV2Multiplier; }
    // Also writes the claim caption: "x" + value + " CLAIM".
    void SetBonusLevelRewardV2Multiplier(int32_t value);
    BonusLevelRewardMenu BonusLevelRewardMenuType() const { return m_bonusLevelRewardMenuType; }
    // Also activates the chosen variant's root and deactivates the other's.
    void SetBonusLevelRewardMenuType(BonusLevelRewardMenu value);
    // The stick's angle about the axis facing the viewer, in degrees, brought into -180..180.
    static float NormalizeStickAngle(float degrees);
    // The multiplier for a stick at `angleDegrees` over ascending `bounds`: N + 2 - k, where k counts
    // the leading bounds below |angle| (a bound equal to it counts as inside). Never below 2.
    static int RotatingStickMultiplier(std::span<const float> bounds, float angleDegrees);

    // ---- next-unlock panel --------------------------------------------------------------------
    // Starts the next-unlock sequence unless one is running. A total of 0 or below lets the shop fill
    // both numbers from its free-unlock progress.
    void PlayNextUnlockAnimation(int unlockProgressCurrent, int unlockProgressTotal);
    // The sequence as a routine: one free-unlock step of the shop, then the panel's animation; hides
    // the panel when the shop has no free item left. Waits for a running sequence instead.
    kest::Routine PlayNextUnlockAnimationRoutine(int unlockProgressCurrent, int unlockProgressTotal);
    bool IsNextUnlockAnimationRunning() const;

    // ---- coins --------------------------------------------------------------------------------
    void SetTotalCoins(int64_t totalCoins, bool animate);
    void SpawnCollectedCoins(kest::Vec2 screenPos, int spawnedCoins, int gainedCoins, float scaleMultiplier,
                             float spread);
    int64_t DisplayedTotalCoins() const { return displayedTotalCoins; }
    const std::vector<kest::Ref<SpawnedCoin>>& ActiveSpawnedCoins() const { return activeSpawnedCoins; }

    // ---- HUD ----------------------------------------------------------------------------------
    void SetProgress(int currentStage, int currentCheckpoint, bool immediately);
    std::string_view SwipeTutorialLabel() const;
    void SetSwipeTutorialLabel(std::string_view value);
    std::string_view TapToDoStuffTutorialLabel() const;
    void SetTapToDoStuffTutorialLabel(std::string_view value);
    std::string_view TopCurrentLevelLabel() const;
    void SetTopCurrentLevelLabel(std::string_view value);
    std::string_view CalloutLabel() const;
    void SetCalloutLabel(std::string_view value);
    // The first present level-end detail label's text; setting writes every one of them.
    std::string_view LevelEndDetailLabel() const;
    void SetLevelEndDetailLabel(std::string_view value);
    std::string_view MainMenuTitle() const;
    void SetMainMenuTitle(std::string_view value);
    float SwipeTutorialYPosition() const { return TutorialYPosition(UIElementType::SwipeTutorial); }
    void SetSwipeTutorialYPosition(float y) { SetTutorialYPosition(UIElementType::SwipeTutorial, y); }
    float TapToDoStuffTutorialYPosition() const { return TutorialYPosition(UIElementType::TapToDoStuffTutorial); }
    void SetTapToDoStuffTutorialYPosition(float y) { SetTutorialYPosition(UIElementType::TapToDoStuffTutorial, y); }

    // Toggle colours of the settings buttons.
    static kest::Color ToggleColor(bool on);

    static void RegisterFields(kest::FieldRegistry& r);

private:
    void RegisterElements();
    void BuildCoinPool();
    void WireButtons();
    void RunShowHook(UIElementType target);
    void RunHideHook(UIElementType target);
    void SendOpenMenuEvent(const char* menu);

    // Button handlers.
    void OnStartLevelButtonClicked();
    void OnLevelFailedRestartButtonClicked();
    void OnLevelFailedRewardedRestartButtonClicked();
    void OnLevelFailedContinueButtonClicked();
    void OnTopRestartButtonClicked();
    void OnTopSkipButtonClicked();
    void OnLevelCompletedRestartButtonClicked();
    void OnLevelCompletedNextButtonClicked();
    void OnSettingsButtonClicked();
    void OnVibrationButtonClicked();
    void OnSoundButtonClicked();
    void OnMusicButtonClicked();
    void OnGalleryButtonClicked();
    void OnShopButtonClicked();
    void OnDialogButtonClicked(bool yesButtonClicked);
    void RefreshSettingsImages();

    void OnMainMenuShown();
    void OnLevelCompletedMenuShown();
    void OnLevelFailedMenuShown();
    void StopLevelFailedCountdown();
    void OnBonusLevelRewardMenuShown();

    // Bonus reward menu and next-unlock panel.
    void WireBonusPanels();
    void StopNextUnlockAnimation();
    void OnBonusV1AdButtonPointerDown();
    void OnBonusV2AdButtonClicked();
    void OnBonusV1Reward();
    void OnBonusV2Reward();
    // Shows a rewarded ad; its reward runs `onReward` on this module if the module still exists.
    void ShowBonusRewardedAd(void (UIModule::*onReward)(), const char* identifier);
    void GiveBonusReward(int64_t product, const kest::Ref<kest::Text>& amountLabel);
    void OnBonusContinueButtonClicked(bool v1);
    void OnNextUnlockEquipButtonClicked();
    kest::Routine EnableBonusLevelRewardContinueButtonsRoutine();
    kest::Routine ShowNextUnlockRoutine(int unlockProgressCurrent, int unlockProgressTotal);
    void WriteNextUnlockProgress(float fill);

    kest::Routine ReEnableTopButtonsRoutine();
    kest::Routine ContinueToNextLevelRoutine();
    kest::Routine LevelFailedAdvancedAnimationRoutine();
    kest::Routine UpdateHUDStageTextsRoutine(int currentStage);
    // Scene fade after the target scene has been requested.
    kest::Routine FadeToSceneRoutineInternal(int sceneBuildIndex, std::string sceneName, float duration);

    void WriteStageTexts(int currentStage);
    void SetSlotsResting();
    float TutorialYPosition(UIElementType type) const;
    void SetTutorialYPosition(UIElementType type, float y);

    std::unordered_map<UIElementType, UIElement*, UIElement::Comparer, UIElement::Comparer> uiElementsDictionary;
    std::vector<std::unique_ptr<UIElementCanvas>> canvases;

    LevelCompleteMenu m_levelCompleteMenuType = LevelCompleteMenu::DirectFadeOut;
    LevelFailedMenu m_levelFailedMenuType = LevelFailedMenu::RestartOnly;
    BonusLevelRewardMenu m_bonusLevelRewardMenuType = BonusLevelRewardMenu::RotatingStick;
    int32_t m_bonusLevelRewardAmount = 100;
    int32_t m_bonusLevelRewardV2Multiplier = 3;
    kest::RoutineHandle nextUnlockRoutine;  // the running ShowNextUnlockRoutine
    kest::RoutineHandle bonusContinueLockRoutine;
    int shopPrecedingSceneIndex = 0;
    std::function<void()> dialogNoButtonAction, dialogYesButtonAction;
    kest::RoutineHandle levelFailedAdvancedRoutine;

    int64_t displayedTotalCoins = -1;
    std::vector<kest::Ref<SpawnedCoin>> activeSpawnedCoins;
    std::unique_ptr<SimplePool<kest::Ref<SpawnedCoin>>> spawnedCoinsPool;
};

}  // namespace KestTemplateNamespace
