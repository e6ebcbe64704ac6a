// UIModule: the menu settings it keeps and hands to each menu's behaviour (the level-end variants,
// the dialog, the bonus reward, the next unlock, the main menu's title), and the celebration effect.
#include <limits>
#include <utility>

#include "base/ParticlesHolder.h"
#include "runtime/core/Log.h"
#include "runtime/render/Camera.h"
#include "runtime/ui/Text.h"
#include "ui/AnimationSystem.h"
#include "ui/BonusLevelRewardMenuUI.h"
#include "ui/DialogUI.h"
#include "ui/LevelCompletedMenuUI.h"
#include "ui/LevelFailedMenuUI.h"
#include "ui/MainMenuUI.h"
#include "ui/NextUnlockPanelUI.h"
#include "ui/UIModule.h"

namespace KestTemplateNamespace {
namespace {

kest::Routine Nothing() {
    co_return;
}

}  // namespace

kest::Color UIModule::ToggleColor(bool on) {
    const float v = on ? 1.0f : 0.785f;
    return {v, v, v, v};
}

// ---- level end -----------------------------------------------------------------------------------

void UIModule::SetLevelCompleteMenuType(LevelCompleteMenu value) {
    m_levelCompleteMenuType = value;
    if (auto* menu = MenuOf<LevelCompletedMenuUI>(UIElementType::LevelCompletedMenu)) menu->ApplyType(value);
}

void UIModule::SetLevelFailedMenuType(LevelFailedMenu value) {
    m_levelFailedMenuType = value;
    if (auto* menu = MenuOf<LevelFailedMenuUI>(UIElementType::LevelFailedMenu)) menu->ApplyType(value);
}

// ---- dialog --------------------------------------------------------------------------------------

void UIModule::ShowDialog(std::string_view label, std::function<void()> yesButtonAction,
                          std::function<void()> noButtonAction, float duration) {
    if (auto* dialog = MenuOf<DialogUI>(UIElementType::Dialog))
        dialog->SetUp(label, std::move(yesButtonAction), std::move(noButtonAction));
    Show(UIElementType::Dialog, duration, 0, 0);
}

// ---- main menu -----------------------------------------------------------------------------------

bool UIModule::HasMainMenuTitle() const {
    const auto* main = MenuOf<MainMenuUI>(UIElementType::MainMenu);
    return main && main->mainMenuTitle;
}

std::string_view UIModule::MainMenuTitle() const {
    const auto* main = MenuOf<MainMenuUI>(UIElementType::MainMenu);
    const kest::Text* title = main ? main->mainMenuTitle.Get() : nullptr;
    return title ? title->GetText() : std::string_view();
}

void UIModule::SetMainMenuTitle(std::string_view value) {
    const auto* main = MenuOf<MainMenuUI>(UIElementType::MainMenu);
    if (kest::Text* title = main ? main->mainMenuTitle.Get() : nullptr) title->SetText(value);
}

// ---- bonus reward menu ---------------------------------------------------------------------------

void UIModule::SetBonusLevelRewardAmount(int32_t value) {
    m_bonusLevelRewardAmount = value;
    if (auto* menu = MenuOf<BonusLevelRewardMenuUI>(UIElementType::BonusLevelRewardMenu))
        menu->ApplyAmount(value);
}

void UIModule::SetBonusLevelRewardV2Multiplier(int32_t value) {
    m_bonusLevelRewardV2Multiplier = value;
    if (auto* menu = MenuOf<BonusLevelRewardMenuUI>(UIElementType::BonusLevelRewardMenu))
        menu->ApplyMultiplier(value);
    else
        kest::Log::Error(
            "UIModule: there is no bonus reward menu; the fixed multiplier's caption is not written");
}

void UIModule::SetBonusLevelRewardMenuType(BonusLevelRewardMenu value) {
    m_bonusLevelRewardMenuType = value;
    // A UI without the bonus menu (a game that never shows it) has nothing to switch.
    if (auto* menu = MenuOf<BonusLevelRewardMenuUI>(UIElementType::BonusLevelRewardMenu))
        menu->ApplyType(value);
}

// ---- next-unlock panel ---------------------------------------------------------------------------

bool UIModule::IsNextUnlockAnimationRunning() const {
    const auto* panel = MenuOf<NextUnlockPanelUI>(UIElementType::NextUnlockPanel);
    return panel && panel->IsRunning();
}

void UIModule::PlayNextUnlockAnimation(int unlockProgressCurrent, int unlockProgressTotal) {
    if (IsNextUnlockAnimationRunning()) return;
    StartRoutine(PlayNextUnlockAnimationRoutine(unlockProgressCurrent, unlockProgressTotal));
}

kest::Routine UIModule::PlayNextUnlockAnimationRoutine(int unlockProgressCurrent, int unlockProgressTotal) {
    auto* panel = MenuOf<NextUnlockPanelUI>(UIElementType::NextUnlockPanel);
    if (!panel) return Nothing();
    return panel->PlayNextUnlockAnimationRoutine(unlockProgressCurrent, unlockProgressTotal);
}

// ---- celebration ---------------------------------------------------------------------------------

void UIModule::PlayCelebrationParticles() {
    ParticlesHolder* particles = celebrationParticles.Get();
    kest::Camera* mainCamera = kest::Camera::Main();
    kest::SceneObject* root = celebrationParticlesRoot.Get();
    if (!particles || !mainCamera || !root) return;
    kest::Camera* camera = root->GetComponent<kest::Camera>();
    if (camera) mainCamera->AddOverlay(*camera);  // adding one already listed does nothing
    DeactivateOnParticlesStopJob& job = AnimationSystem<DeactivateOnParticlesStopJob>::NewAnimation();
    job.target = kest::Ref<kest::SceneObject>(root);
    job.particles = kest::Ref<ParticlesHolder>(particles);
    job.particlesRenderCamera = kest::Ref<kest::Camera>(camera);
    job.mainCamera = kest::Ref<kest::Camera>(mainCamera);
    root->SetActive(true);
    particles->Play();
}

void UIModule::ClearCelebrationParticles() {
    ParticlesHolder* particles = celebrationParticles.Get();
    if (!particles) return;
    particles->Stop(true);
    if (kest::SceneObject* root = celebrationParticlesRoot.Get()) root->SetActive(false);
}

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
