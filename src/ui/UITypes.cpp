#include "ui/UITypes.h"

#include "base/ParticlesHolder.h"
#include "runtime/assets/ObjectTemplate.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/render/Texture.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "ui/BonusLevelRewardMenuUI.h"
#include "ui/CurrencyIconHolder.h"
#include "ui/DialogUI.h"
#include "ui/FPSDisplay.h"
#include "ui/LevelCompletedMenuUI.h"
#include "ui/LevelFailedMenuUI.h"
#include "ui/MainMenuUI.h"
#include "ui/MenuTitle.h"
#include "ui/NextUnlockPanelUI.h"
#include "ui/NotchCompensator.h"
#include "ui/ProgressBar.h"
#include "ui/SettingsSwitch.h"
#include "ui/SpawnedCoin.h"
#include "ui/TopBarButtonUI.h"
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
    UIMenu::RegisterFields(r);
    MainMenuUI::RegisterFields(r);
    TopBarButtonUI::RegisterFields(r);
    LevelCompletedMenuUI::RegisterFields(r);
    LevelFailedMenuUI::RegisterFields(r);
    DialogUI::RegisterFields(r);
    BonusLevelRewardMenuUI::RegisterFields(r);
    NextUnlockPanelUI::RegisterFields(r);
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
        .Field("m_bonusLevelRewardAmount", &UIModule::m_bonusLevelRewardAmount)
        .Field("m_bonusLevelRewardV2Multiplier", &UIModule::m_bonusLevelRewardV2Multiplier);
}

}  // namespace KestTemplateNamespace
