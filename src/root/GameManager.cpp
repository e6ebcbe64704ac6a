#include "root/GameManager.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "base/DelayManager.h"
#include "base/ParticlesHolder.h"
#include "gallery/GalleryConfiguration.h"
#include "gallery/GalleryModule.h"
#include "root/KestTemplate.h"
#include "runtime/assets/ContentRefusal.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Engine.h"
#include "runtime/services/Haptics.h"
#include "services/AdsModule.h"
#include "services/AnalyticsModule.h"
#include "services/AudioModule.h"
#include "shop/ShopModule.h"
#include "ui/UIModule.h"

using namespace KestTemplateNamespace;

namespace {

constexpr float kToggle = UIModule::UI_ELEMENTS_DEFAULT_TOGGLE_DURATION;

}  // namespace

int GameManager::LevelNumberAfter(int playedLevels) {
    return playedLevels < std::numeric_limits<int>::max() ? playedLevels + 1 : playedLevels;
}

int GameManager::LevelNumber() {
    const GalleryModule* gallery = KestTemplate::Gallery.Get();
    return LevelNumberAfter(gallery ? gallery->TotalPlayedLevelCount() : 0);
}

std::string GameManager::ProgressionName(int number, std::string_view status) const {
    return progressionPrefix + std::to_string(number) + "_" + std::string(status);
}

const char* LevelFlowModeName(LevelFlowMode mode) {
    return mode == LevelFlowMode::Rewards ? "rewards" : "plain";
}

bool ParseLevelFlowMode(std::string_view name, LevelFlowMode& mode) {
    if (name == "plain") {
        mode = LevelFlowMode::Plain;
        return true;
    }
    if (name == "rewards") {
        mode = LevelFlowMode::Rewards;
        return true;
    }
    return false;
}

void LevelFlowOverride::SceneLoaded(kest::Scene&) {
    if (GameManager* flow = GameManager::Instance()) flow->levelFlow = mode;
}

void GameManager::RegisterFields(kest::FieldRegistry& r) {
    r.AddEnum<LevelFlowMode>("LevelFlowMode",
                             {{"Plain", LevelFlowMode::Plain}, {"Rewards", LevelFlowMode::Rewards}});
    r.AddComponentType<GameManager>("GameManager")
        .Field("GameStarted", &GameManager::GameStarted)
        .Field("levelFlow", &GameManager::levelFlow)
        .Field("buttonClickSounds", &GameManager::buttonClickSounds)
        .Field("levelLabel", &GameManager::levelLabel)
        .Field("progressionPrefix", &GameManager::progressionPrefix)
        .Field("levelScene", &GameManager::levelScene)
        .Field("galleryConfiguration", &GameManager::galleryConfiguration)
        .Field("hideHUDOnStart", &GameManager::hideHUDOnStart)
        .Field("bannerAd", &GameManager::bannerAd)
        .Field("finishMenuDelay", &GameManager::finishMenuDelay);
}

void GameManager::Awake() {
    // A duplicate destroys itself in the registration and still hides the UI, as every controller's
    // creation does.
    SingletonBehaviour<GameManager>::Awake();
    if (UIModule* ui = KestTemplate::UI.Get()) ui->HideAllUIElements(0);
}

void GameManager::Start() {
    kest::Runtime::Current().time.targetFrameRate = 60;
    // A level the gallery's play hook asked for starts from the first frame, once every object of the
    // new scene has started and subscribed.
    startLevelOnFirstUpdate = std::exchange(startLevelAfterLoad, false);
    InstallGalleryConfiguration();
    UIModule* ui = KestTemplate::UI.Get();
    if (!ui) {
        kest::Log::Error("GameManager: no UI module; the level cannot be started from a menu");
        return;
    }
    ui->Show(UIElementType::MainMenu, kToggle, 0, 0);
    kest::Ref<GameManager> self(this);
    ui->StartLevelButtonClicked = [self] { return self && self->StartLevelClickEvent(); };
    ui->NextLevelButtonClicked = [self] { return self && self->NextLevelClickEvent(); };
    ui->SkipLevelButtonClicked = [self] { return self && self->SkipLevelClickEvent(); };
    ui->RestartLevelButtonClicked = [self] { return self && self->RestartLevelClickEvent(); };
    // The rewarding flow waits for the player's next tap, which the next-unlock step holds back while
    // it runs.
    ui->SetLevelCompleteMenuType(RewardsWins() ? UIModule::LevelCompleteMenu::ShowButtons
                                               : UIModule::LevelCompleteMenu::ShowTextThenFadeOut);
    ui->SetLevelFailedMenuType(UIModule::LevelFailedMenu::RestartOnly);
    ui->SetBonusLevelRewardMenuType(UIModule::BonusLevelRewardMenu::RotatingStick);
    if (bannerAd)
        if (AdsModule* ads = KestTemplate::Ads.Get()) ads->ShowBannerAd(false);
    if (const ShopModule* shop = KestTemplate::Shop.Get()) ui->SetTotalCoins(shop->Coins(), false);
    if (AudioModule* audio = KestTemplate::Audio.Get()) audio->ButtonClickSoundEnabled = buttonClickSounds;
    // The plain flow ends here: the gallery's play hook stays as a game set it, and no panel follows
    // a win.
    if (!RewardsWins()) return;
    // The gallery's play button replays any level the player has reached: it makes that level the
    // active one and reloads the scene, which then starts it without the main menu's tap.
    if (GalleryModule* gallery = KestTemplate::Gallery.Get()) {
        installedGalleryHook = true;
        gallery->OnGalleryPlayButtonClicked = [self](const GalleryModule::LevelHolder& level) {
            GalleryModule* g = KestTemplate::Gallery.Get();
            if (!self || !g) return false;
            g->SetActiveLevel(level.ID);
            startLevelAfterLoad = true;
            self->LoadActiveLevel(false);
            return true;
        };
    }
    uiElementShownListener = ui->OnUIElementShown.AddListener([self](UIElementType type) {
        if (GameManager* gm = self.Get()) gm->OnUIElementShown(type);
    });
}

void GameManager::Update() {
    AutoQualityDecreaser::Update(static_cast<float>(kest::Runtime::Current().time.time));
    if (std::exchange(startLevelOnFirstUpdate, false)) StartLevel();
}

void GameManager::OnDestroy() {
    // The UI module outlives the scene; its event must not keep this controller's listener.
    if (uiElementShownListener >= 0)
        if (UIModule* ui = KestTemplate::UI.Get()) ui->OnUIElementShown.RemoveListener(uiElementShownListener);
    uiElementShownListener = -1;
    // The gallery outlives the scene too; its hook must not call a controller that is gone.
    if (installedGalleryHook)
        if (GalleryModule* gallery = KestTemplate::Gallery.Get())
            gallery->OnGalleryPlayButtonClicked = nullptr;
    installedGalleryHook = false;
    SingletonBehaviour<GameManager>::OnDestroy();
}

bool GameManager::WinShowsBonusRewardMenu() const {
    const GalleryModule* gallery = KestTemplate::Gallery.Get();
    return RewardsWins() && gallery && gallery->PlayingBonusLevel();
}

// The next-unlock panel runs beside the level-completed menu, whichever way the menu was reached
// (straight from the win or through the bonus reward menu), once per won level.
void GameManager::OnUIElementShown(UIElementType type) {
    if (type != UIElementType::LevelCompletedMenu || nextUnlockStepTaken) return;
    nextUnlockStepTaken = true;
    if (UIModule* ui = KestTemplate::UI.Get()) ui->PlayNextUnlockAnimation(0, 0);
}

void GameManager::InstallGalleryConfiguration() {
    if (galleryConfiguration.empty()) return;
    GalleryModule* gallery = KestTemplate::Gallery.Get();
    if (!gallery) return;
    auto* config = kest::Engine::Current().Resources().Load<GalleryConfiguration>(galleryConfiguration);
    if (!config) {
        // Play would go on with another game's level list and save progress under its ids: refused.
        const std::string message =
            kest::Str("GameManager: the gallery configuration \"", galleryConfiguration,
                      "\" cannot be loaded; the gallery keeps its level list");
        kest::Log::Error(message);
        kest::RecordContentRefusal(message);
        return;
    }
    gallery->SetConfiguration(kest::Ref<GalleryConfiguration>(config));
}

void GameManager::OnLevelFinished(bool success) {
    if (success)
        CompleteLevel(finishMenuDelay);
    else
        FailLevel(finishMenuDelay);
}

void GameManager::StartLevel() {
    GameStarted = true;
    const int n = LevelNumber();
    if (AnalyticsModule* analytics = KestTemplate::Analytics.Get())
        analytics->LevelStartedEvent(AnalyticsModule::Progression(ProgressionName(n, "STARTED")));
    UIModule* ui = KestTemplate::UI.Get();
    if (ui) {
        if (hideHUDOnStart) ui->HideAllHUDElements(kToggle);
        ui->HideAllMenus(kToggle);
    }
    kest::PlayHaptic(kest::HapticKind::Selection);
    if (ui) {
        ui->SetTopCurrentLevelLabel(levelLabel + std::to_string(LevelNumber()));
        ui->Show(UIElementType::TopCurrentLevelText, kToggle, 0, 0);
    }
    KestBehaviour::TriggerLevelStarted();
    GameStartedEvent.Invoke();
}

void GameManager::CompleteLevel(float uiDelay) { EndLevel(true, uiDelay); }
void GameManager::FailLevel(float uiDelay) { EndLevel(false, uiDelay); }

void GameManager::EndLevel(bool success, float uiDelay) {
    // Only the first finish of a level counts.
    if (!GameStarted) return;
    GameStarted = false;
    const int n = LevelNumber();
    if (AnalyticsModule* analytics = KestTemplate::Analytics.Get()) {
        const AnalyticsModule::Progression progression(ProgressionName(n, success ? "COMPLETED" : "FAILED"));
        if (success)
            analytics->LevelCompletedEvent(progression);
        else
            analytics->LevelFailedEvent(progression);
    }
    if (AdsModule* ads = KestTemplate::Ads.Get()) ads->ShowInterstitialAd();
    UIModule* ui = KestTemplate::UI.Get();
    if (ui) {
        ui->HideAllHUDElements(kToggle);
        ui->HideAllMenus(kToggle);
    }
    kest::PlayHaptic(success ? kest::HapticKind::Success : kest::HapticKind::Failure);
    if (ui) {
        UIElementType menu = UIElementType::LevelFailedMenu;
        if (success) menu = WinShowsBonusRewardMenu() ? UIElementType::BonusLevelRewardMenu : UIElementType::LevelCompletedMenu;
        ui->Show(menu, kToggle, uiDelay, 0);
        if (success) ui->PlayCelebrationParticles();
    }
    GameOverEvent.Invoke(success);
}

void GameManager::SkipLevel() {
    const GalleryModule* gallery = KestTemplate::Gallery.Get();
    const int index = gallery ? gallery->ActiveLevelIndex() : 0;
    if (AnalyticsModule* analytics = KestTemplate::Analytics.Get())
        analytics->LevelSkippedEvent(AnalyticsModule::Progression(ProgressionName(index, "SKIPPED")));
    AdsModule* ads = KestTemplate::Ads.Get();
    if (!ads) return;
    kest::Ref<GameManager> self(this);
    ads->ShowRewardedAd([self](const AdsModule::RewardedAdReward&) {
        if (self) self->CompleteLevel(0);
    });
}

void GameManager::LoadActiveLevel(bool /*levelRestarted*/) {
    kest::Engine& rt = kest::Engine::Current();
    rt.time.timeScale = 1;
    rt.Tweens().KillAll(false);
    DelayManager::KillAll();
    // A game's own level scene when its flow names one, else the scene that is playing (scene 0 for
    // the paint game; a game of the table whose first scene is another reloads its own).
    UIModule* ui = KestTemplate::UI.Get();
    if (!ui) return;
    if (!levelScene.empty())
        ui->FadeToScene(levelScene, 0.25f);
    else
        ui->FadeToScene(std::max(rt.ActiveScene().Info().buildIndex, 0), 0.25f);
}

void GameManager::IncrementCoin(kest::Vec3 screenPos) {
    const int coins = kest::Runtime::Current().random.RangeInclusive(50, 149);
    if (UIModule* ui = KestTemplate::UI.Get()) ui->SpawnCollectedCoins({screenPos.x, screenPos.y}, 10, coins, 1, 30);
    if (ShopModule* shop = KestTemplate::Shop.Get()) shop->IncrementCoins(coins, true);
}

bool GameManager::StartLevelClickEvent() {
    StartLevel();
    return true;
}

bool GameManager::NextLevelClickEvent() {
    if (GalleryModule* gallery = KestTemplate::Gallery.Get()) gallery->IncrementActiveLevel();
    LoadActiveLevel(false);
    return true;
}

bool GameManager::SkipLevelClickEvent() {
    SkipLevel();
    return true;
}

bool GameManager::RestartLevelClickEvent() {
    LoadActiveLevel(false);
    return true;
}
