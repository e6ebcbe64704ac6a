#include "root/GameManager.h"

#include <limits>
#include <string>
#include <utility>

#include "base/DelayManager.h"
#include "gallery/GalleryModule.h"
#include "kit/ParticlesHolder.h"
#include "root/KestTemplate.h"
#include "runtime/assets/FieldRegistry.h"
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

// The level number players see: levels played so far plus one, read afresh at each use.
int LevelNumber() {
    const GalleryModule* gallery = KestTemplate::Gallery.Get();
    const int played = gallery ? gallery->TotalPlayedLevelCount() : 0;
    return played < std::numeric_limits<int>::max() ? played + 1 : played;  // saturates, never wraps
}

std::string ProgressionName(int number, const char* status) {
    return "LEVEL_" + std::to_string(number) + "_" + status;
}

void PlayHaptic(kest::HapticKind kind) {
    if (kest::Haptics* haptics = kest::Haptics::Current())
        if (haptics->IsInitialized()) haptics->Play(kind);
}

}  // namespace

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
        .Field("buttonClickSounds", &GameManager::buttonClickSounds);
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

void GameManager::OnLevelFinished(bool success) {
    if (success)
        CompleteLevel(0);
    else
        FailLevel(0);
}

void GameManager::StartLevel() {
    GameStarted = true;
    const int n = LevelNumber();
    if (AnalyticsModule* analytics = KestTemplate::Analytics.Get())
        analytics->LevelStartedEvent(AnalyticsModule::Progression(ProgressionName(n, "STARTED")));
    UIModule* ui = KestTemplate::UI.Get();
    if (ui) {
        ui->HideAllHUDElements(kToggle);
        ui->HideAllMenus(kToggle);
    }
    PlayHaptic(kest::HapticKind::Selection);
    if (ui) {
        ui->SetTopCurrentLevelLabel("LEVEL " + std::to_string(LevelNumber()));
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
    PlayHaptic(success ? kest::HapticKind::Success : kest::HapticKind::Failure);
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
    if (UIModule* ui = KestTemplate::UI.Get()) ui->FadeToScene(0, 0.25f);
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
