#include "ui/UITypes.h"

#include "runtime/assets/ResourceStore.h"
#include "ui/CurrencyIconHolder.h"
#include "ui/FPSDisplay.h"
#include "ui/MenuTitle.h"
#include "ui/NotchCompensator.h"
#include "ui/ProgressBar.h"
#include "ui/SettingsSwitch.h"
#include "ui/SpawnedCoin.h"
#include "ui/UIModule.h"

using namespace KestTemplateNamespace;

void RegisterUITypes(kest::ResourceStore& store) {
    kest::FieldRegistry& r = store.Registry();
    r.AddRecordType<FloatRange>("FloatRange").Field("min", &FloatRange::min).Field("max", &FloatRange::max);
    r.AddRecordType<ColorRange>("ColorRange")
        .Field("startColor", &ColorRange::startColor)
        .Field("endColor", &ColorRange::endColor);
    UIElement::RegisterFields(r);
    UIModule::RegisterFields(r);
    SpawnedCoin::RegisterFields(r);
    CurrencyIconHolder::RegisterFields(r);
    FPSDisplay::RegisterFields(r);
    ProgressBar::RegisterFields(r);
    NotchCompensator::RegisterFields(r);
    MenuTitle::RegisterFields(r);
    SettingsSwitch::RegisterFields(r);
}

namespace KestTemplateNamespace {

void UIModule::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<UIModule>("UIModule")
        .Field("fadeOverlay", &UIModule::fadeOverlay)
        .Field("uiElements", &UIModule::uiElements)
        .Field("topRestartLevelButton", &UIModule::topRestartLevelButton)
        .Field("topSkipLevelButton", &UIModule::topSkipLevelButton)
        .Field("settingsPanel", &UIModule::settingsPanel)
        .Field("startLevelButton", &UIModule::startLevelButton)
        .Field("galleryButton", &UIModule::galleryButton)
        .Field("shopButton", &UIModule::shopButton)
        .Field("settingsButton", &UIModule::settingsButton)
        .Field("settingsVibrationButton", &UIModule::settingsVibrationButton)
        .Field("settingsSoundButton", &UIModule::settingsSoundButton)
        .Field("settingsMusicButton", &UIModule::settingsMusicButton)
        .Field("mainMenuTitle", &UIModule::mainMenuTitle)
        .Field("levelFailedRestartOnlyModeAnim", &UIModule::levelFailedRestartOnlyModeAnim)
        .Field("levelFailedAllowSkipModeAnim", &UIModule::levelFailedAllowSkipModeAnim)
        .Field("levelFailedRestartButton", &UIModule::levelFailedRestartButton)
        .Field("levelFailedRestartButtonRewarded", &UIModule::levelFailedRestartButtonRewarded)
        .Field("levelFailedContinueButton", &UIModule::levelFailedContinueButton)
        .Field("levelFailedCountdown", &UIModule::levelFailedCountdown)
        .Field("levelFailedCountdownOutline", &UIModule::levelFailedCountdownOutline)
        .Field("levelCompletedRestartButton", &UIModule::levelCompletedRestartButton)
        .Field("levelCompletedNextLevelButton", &UIModule::levelCompletedNextLevelButton)
        .Field("levelCompletedText", &UIModule::levelCompletedText)
        .Field("dialogLabel", &UIModule::dialogLabel)
        .Field("dialogNoButton", &UIModule::dialogNoButton)
        .Field("dialogYesButton", &UIModule::dialogYesButton)
        .Field("celebrationParticles", &UIModule::celebrationParticles)
        .Field("celebrationParticlesRoot", &UIModule::celebrationParticlesRoot)
        .Field("totalCoinsText", &UIModule::totalCoinsText)
        .Field("totalCoinsTextAnim", &UIModule::totalCoinsTextAnim)
        .Field("collectedCoinsScaleCurve", &UIModule::collectedCoinsScaleCurve)
        .Field("mainMenuCoinsText", &UIModule::mainMenuCoinsText)
        .Field("spawnedCoinTemplate", &UIModule::spawnedCoinTemplate)
        .Field("spawnedCoinParent", &UIModule::spawnedCoinParent)
        .Field("currentStageText", &UIModule::currentStageText)
        .Field("nextStageText", &UIModule::nextStageText)
        .Field("progressbarSlots", &UIModule::progressbarSlots)
        .Field("progressbarInactive", &UIModule::progressbarInactive)
        .Field("progressbarInactiveBonus", &UIModule::progressbarInactiveBonus)
        .Field("progressbarActive", &UIModule::progressbarActive)
        .Field("topCurrentLevelText", &UIModule::topCurrentLevelText)
        .Field("swipeTutorialText", &UIModule::swipeTutorialText)
        .Field("tapToDoStuffTutorialText", &UIModule::tapToDoStuffTutorialText)
        .Field("calloutText", &UIModule::calloutText)
        .Field("levelEndDetailTexts", &UIModule::levelEndDetailTexts)
        .Field("bonusLevelRewardV1", &UIModule::bonusLevelRewardV1)
        .Field("bonusLevelRewardV2", &UIModule::bonusLevelRewardV2)
        .Field("bonusLevelRewardV1Amount", &UIModule::bonusLevelRewardV1Amount)
        .Field("bonusLevelRewardV2Amount", &UIModule::bonusLevelRewardV2Amount)
        .Field("bonusLevelRewardV2ClaimText", &UIModule::bonusLevelRewardV2ClaimText)
        .Field("bonusLevelRewardV1AdButton", &UIModule::bonusLevelRewardV1AdButton)
        .Field("bonusLevelRewardV2AdButton", &UIModule::bonusLevelRewardV2AdButton)
        .Field("bonusLevelRewardV1ContinueButton", &UIModule::bonusLevelRewardV1ContinueButton)
        .Field("bonusLevelRewardV2ContinueButton", &UIModule::bonusLevelRewardV2ContinueButton)
        .Field("bonusLevelRewardBarStick", &UIModule::bonusLevelRewardBarStick)
        .Field("bonusLevelRewardBarStickAngles", &UIModule::bonusLevelRewardBarStickAngles)
        .Field("m_bonusLevelRewardAmount", &UIModule::m_bonusLevelRewardAmount)
        .Field("m_bonusLevelRewardV2Multiplier", &UIModule::m_bonusLevelRewardV2Multiplier)
        .Field("nextUnlockIcon", &UIModule::nextUnlockIcon)
        .Field("nextUnlockProgress", &UIModule::nextUnlockProgress)
        .Field("nextUnlockProgressText", &UIModule::nextUnlockProgressText)
        .Field("nextUnlockUnlockedAnim", &UIModule::nextUnlockUnlockedAnim)
        .Field("nextUnlockLockIcon", &UIModule::nextUnlockLockIcon)
        .Field("nextUnlockEquipButton", &UIModule::nextUnlockEquipButton);
}

}  // namespace KestTemplateNamespace
