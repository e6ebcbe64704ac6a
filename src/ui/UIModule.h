// UIModule: the template's UI module, reached everywhere as KestTemplate::UI. It registers every menu,
// panel and HUD widget as a UIElement and is the only place that shows or hides them; it runs the
// scene fade, holds the level flow's four button callbacks, shows the coin counters and the flying
// coins, the stage bar and the HUD labels, and plays the celebration effect.
//
// Each menu's behaviour is a UIMenu component beside its element (ui/MainMenuUI, LevelCompletedMenuUI,
// LevelFailedMenuUI, DialogUI, TopBarButtonUI, BonusLevelRewardMenuUI, NextUnlockPanelUI,
// shop/ShopMenuUI, gallery/GalleryMenuUI): Show and Hide run the menu's OnShown/OnHidden, and the
// module's menu settings (the level-end variants, the dialog, the bonus reward, the next unlock) are
// kept here and handed to the menu. A game adds a menu of its own by name (a UIMenu with `menuName`,
// see UIMenu.h) and shows, hides and asks it by that name; UIElementType stays the template's list.
//
// Lifetime: the module sits in the template root's tree and lives for the whole run; the scene-bound
// level flow (GameManager) sets the callbacks and menu variants again after every scene load.
// Order at creation (Awake): elements are registered (everything under a canvas ends hidden), the coin
// pool is built, then each listed menu is wired (UIMenu::Wire, in list order). Transitions, delayed
// shows and the coin flights run in real time, so they keep going while the game time scale is 0.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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
#include "ui/UIMenu.h"

namespace kest {
class Camera;
class FieldRegistry;
class Image;
class ObjectTemplate;
class RectTransform;
class Sprite;
class Text;
}  // namespace kest

class ParticlesHolder;

namespace KestTemplateNamespace {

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

    // Shows or hides a UI element (by type, or a game's menu by name) when it fires; never cancelled,
    // always valid.
    class UIElementSetVisibilityJob : public IAnimationJob {
    public:
        UIElementType type = UIElementType::TotalCoinsText;
        std::string menuName;  // a game's menu; empty for a typed element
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
            return animatedObject && target.GetObject() == animatedObject;
        }
        bool IsValid() const override { return target.GetObject() && particles.GetObject(); }
        void Clear() override {
            target.Reset();
            particles.Reset();
        }
    };

    // ---- authored: elements (visibility) ------------------------------------------------------
    UIElement fadeOverlay;
    std::vector<UIElement> uiElements;

    // ---- authored: celebration ----------------------------------------------------------------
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
    // Hides the group's types in group order; HideAllMenus then hides the games' named menus, in the
    // order they registered.
    void HideAllHUDElements(float duration);
    void HideAllTutorials(float duration);
    void HideAllMenus(float duration);
    void HideAllUIElements(float duration);
    // The registered element of a type, or null.
    UIElement* Find(UIElementType target) const;

    // ---- a game's own menus, by name ----------------------------------------------------------
    // A name is a game menu's `menuName` or a UIElementType's name ("MainMenu"); an unknown name does
    // nothing (IsVisible answers false), as an unregistered type does.
    void Show(std::string_view menuName, float duration, float delay = 0, float autoHideInSeconds = 0);
    void Hide(std::string_view menuName, float duration, float delay = 0);
    bool IsVisible(std::string_view menuName) const;
    // Joins a named menu (UIMenu::Awake calls it): builds its element, hides it and wires it. Refused,
    // with an error that names the menu, when the name is empty or taken (by another menu or a
    // UIElementType) or when no canvas lies above it.
    bool RegisterMenu(UIMenu& menu);
    void UnregisterMenu(UIMenu& menu);
    // The named menu's element, or null.
    UIElement* FindMenuElement(std::string_view menuName) const;

    // The behaviour of a registered type's menu, or null.
    UIMenu* MenuOf(UIElementType target) const;
    template <typename M>
    M* MenuOf(UIElementType target) const {
        return dynamic_cast<M*>(MenuOf(target));
    }
    // The first registered menu of class M (the element list's, then the named ones), or null.
    template <typename M>
    M* FindMenu() const {
        for (const UIElement& e : uiElements)
            if (M* m = dynamic_cast<M*>(e.menu.Get())) return m;
        for (const auto& named : namedMenus)
            if (M* m = dynamic_cast<M*>(named->element.menu.Get())) return m;
        return nullptr;
    }

    void FadeOut(float duration) { fadeOverlay.Show(duration); }
    void FadeIn(float duration) { fadeOverlay.Hide(duration); }
    kest::Routine FadeOutRoutine(float duration);
    kest::Routine FadeInRoutine(float duration);
    void FadeToScene(int sceneBuildIndex, float duration);
    void FadeToScene(std::string sceneName, float duration);
    kest::Routine FadeToSceneRoutine(int sceneBuildIndex, float duration);
    kest::Routine FadeToSceneRoutine(std::string sceneName, float duration);

    // ---- menus (kept here, handed to each menu's behaviour) ------------------------------------
    LevelCompleteMenu LevelCompleteMenuType() const { return m_levelCompleteMenuType; }
    void SetLevelCompleteMenuType(LevelCompleteMenu value);
    LevelFailedMenu LevelFailedMenuType() const { return m_levelFailedMenuType; }
    void SetLevelFailedMenuType(LevelFailedMenu value);
    int ShopPrecedingSceneIndex() const { return shopPrecedingSceneIndex; }

    void ShowDialog(std::string_view label, std::function<void()> yesButtonAction,
                    std::function<void()> noButtonAction, float duration);
    void PlayCelebrationParticles();
    void ClearCelebrationParticles();

    // The main menu's title label (a game scene names its own with a MenuTitle).
    bool HasMainMenuTitle() const;
    std::string_view MainMenuTitle() const;
    void SetMainMenuTitle(std::string_view value);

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
    float SwipeTutorialYPosition() const { return TutorialYPosition(UIElementType::SwipeTutorial); }
    void SetSwipeTutorialYPosition(float y) { SetTutorialYPosition(UIElementType::SwipeTutorial, y); }
    float TapToDoStuffTutorialYPosition() const { return TutorialYPosition(UIElementType::TapToDoStuffTutorial); }
    void SetTapToDoStuffTutorialYPosition(float y) { SetTutorialYPosition(UIElementType::TapToDoStuffTutorial, y); }

    // Toggle colours of the settings buttons.
    static kest::Color ToggleColor(bool on);

    static void RegisterFields(kest::FieldRegistry& r);

private:
    friend class MainMenuUI;  // records ShopPrecedingSceneIndex on the way into a shop scene

    struct NamedMenu {
        std::string name;
        UIElement element;
    };

    void RegisterElements();
    void WireMenus();
    void BuildCoinPool();
    // Joins `element` to the holder of its root canvas (made on first use); false when there is none.
    bool JoinRootCanvas(UIElement& element);
    void ShowElement(UIElement& element, float duration);
    bool HideElement(UIElement& element, float duration);
    NamedMenu* FindNamed(std::string_view menuName) const;
    void StartVisibilityJob(UIElementType type, std::string_view menuName, bool show, float duration,
                            float delay, float autoHideInSeconds);

    kest::Routine UpdateHUDStageTextsRoutine(int currentStage);
    // Scene fade after the target scene has been requested.
    kest::Routine FadeToSceneRoutineInternal(int sceneBuildIndex, std::string sceneName, float duration);

    void WriteStageTexts(int currentStage);
    void SetSlotsResting();
    float TutorialYPosition(UIElementType type) const;
    void SetTutorialYPosition(UIElementType type, float y);

    std::unordered_map<UIElementType, UIElement*, UIElement::Comparer, UIElement::Comparer> uiElementsDictionary;
    std::vector<std::unique_ptr<UIElementCanvas>> canvases;
    std::vector<std::unique_ptr<NamedMenu>> namedMenus;  // in the order they registered

    LevelCompleteMenu m_levelCompleteMenuType = LevelCompleteMenu::DirectFadeOut;
    LevelFailedMenu m_levelFailedMenuType = LevelFailedMenu::RestartOnly;
    BonusLevelRewardMenu m_bonusLevelRewardMenuType = BonusLevelRewardMenu::RotatingStick;
    int32_t m_bonusLevelRewardAmount = 100;
    int32_t m_bonusLevelRewardV2Multiplier = 3;
    int shopPrecedingSceneIndex = 0;

    int64_t displayedTotalCoins = -1;
    std::vector<kest::Ref<SpawnedCoin>> activeSpawnedCoins;
    std::unique_ptr<SimplePool<kest::Ref<SpawnedCoin>>> spawnedCoinsPool;
};

}  // namespace KestTemplateNamespace
