// UIModule: element registration, show and hide, the per-type hooks and the scene fade.
#include "ui/UIModule.h"

#include <cmath>
#include <utility>

#include "base/KestBehaviour.h"
#include "gallery/GalleryModule.h"
#include "root/KestTemplate.h"
#include "runtime/assets/ContentRefusal.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/ui/Canvas.h"
#include "services/AnalyticsModule.h"
#include "shop/ShopModule.h"
#include "ui/AnimationSystem.h"
#include "ui/SpawnedCoin.h"

namespace KestTemplateNamespace {

UIModule::UIModule() {
    uiElementsDictionary.reserve(16);
    activeSpawnedCoins.reserve(16);
}

UIModule::~UIModule() = default;

void UIModule::Awake() {
    RegisterElements();
    BuildCoinPool();
    WireButtons();
    WireBonusPanels();
}

// ---- registration --------------------------------------------------------------------------------

void UIModule::RegisterElements() {
    std::vector<std::pair<kest::Canvas*, std::vector<size_t>>> found;  // root canvas -> element indices
    size_t n = uiElements.size();
    for (size_t i = 0; i < n;) {
        UIElement& element = uiElements[i];
        kest::Component* handler = element.NavigationHandler();
        if (!handler) {
            // Swap the last live entry in and look at this index again.
            element = uiElements[n - 1];
            --n;
            continue;
        }
        if (kest::Canvas* root = kest::Canvas::FindRootCanvas(handler->GetSceneObject())) {
            auto it = std::find_if(found.begin(), found.end(), [root](const auto& e) { return e.first == root; });
            if (it == found.end()) {
                found.emplace_back(root, std::vector<size_t>{});
                found.back().second.reserve(2);
                it = std::prev(found.end());
            }
            it->second.push_back(i);
        } else {
            // A menu with no canvas above it is never laid out or drawn: the flow would wait for it forever.
            std::string_view type = "?";
            for (const auto& [name, value] : UI_ELEMENT_TYPE_NAMES)
                if (value == element.Type()) type = name;
            const std::string message =
                kest::Str("UI element ", type, " (object \"", handler->GetSceneObject().Name(),
                          "\") is under no Canvas, so it can never be shown; the UI cannot play as authored");
            kest::Log::Error(message);
            kest::RecordContentRefusal(message);
        }
        ++i;
    }
    if (n != uiElements.size()) uiElements.resize(n);

    // The list no longer changes size, so pointers into it stay valid from here on.
    uiElementsDictionary.clear();
    for (UIElement& element : uiElements) uiElementsDictionary[element.Type()] = &element;

    canvases.clear();
    for (auto& [canvas, indices] : found) {
        std::vector<UIElement*> members;
        members.reserve(indices.size());
        for (size_t index : indices) members.push_back(&uiElements[index]);
        canvases.push_back(std::make_unique<UIElementCanvas>(kest::Ref<kest::Canvas>(canvas), std::move(members)));
        UIElementCanvas* holder = canvases.back().get();
        for (UIElement* element : holder->UIElements) element->Initialize(holder);
    }
}

UIElement* UIModule::Find(UIElementType target) const {
    auto it = uiElementsDictionary.find(target);
    return it == uiElementsDictionary.end() ? nullptr : it->second;
}

// ---- show and hide -------------------------------------------------------------------------------

void UIModule::Show(UIElementType target, float duration, float delay, float autoHideInSeconds) {
    if (delay > 0) {
        UIElementSetVisibilityJob& job = AnimationSystem<UIElementSetVisibilityJob>::NewAnimation();
        job.type = target;
        job.shouldShow = true;
        job.duration = duration;
        job.autoHideInSeconds = autoHideInSeconds;
        job.t = delay;
        return;
    }
    UIElement* element = Find(target);
    if (!element) return;
    element->Show(duration);
    RunShowHook(target);
    if (autoHideInSeconds > 0) Hide(target, duration, autoHideInSeconds);
    if (!OnUIElementShown.Empty()) OnUIElementShown.Invoke(target);
}

void UIModule::Hide(UIElementType target, float duration, float delay) {
    if (delay > 0) {
        UIElementSetVisibilityJob& job = AnimationSystem<UIElementSetVisibilityJob>::NewAnimation();
        job.type = target;
        job.shouldShow = false;
        job.duration = duration;
        job.autoHideInSeconds = 0;
        job.t = delay;
        return;
    }
    UIElement* element = Find(target);
    if (!element || !element->IsVisible()) return;
    element->Hide(duration);
    RunHideHook(target);
}

bool UIModule::IsVisible(UIElementType target) const {
    const UIElement* element = Find(target);
    return element && element->IsVisible();
}

void UIModule::HideAllHUDElements(float duration) {
    for (UIElementType type : UIElement::UI_HUD_ELEMENTS) Hide(type, duration, 0);
}

void UIModule::HideAllTutorials(float duration) {
    for (UIElementType type : UIElement::UI_TUTORIALS) Hide(type, duration, 0);
}

void UIModule::HideAllMenus(float duration) {
    for (UIElementType type : UIElement::UI_MENUS) Hide(type, duration, 0);
}

void UIModule::HideAllUIElements(float duration) {
    HideAllHUDElements(duration);
    HideAllTutorials(duration);
    HideAllMenus(duration);
}

bool UIModule::UIElementSetVisibilityJob::Execute(float deltaTime) {
    t -= deltaTime;
    if (t > 0) return true;
    if (UIModule* ui = KestTemplate::UI.Get()) {
        if (shouldShow)
            ui->Show(type, duration, 0, autoHideInSeconds);
        else
            ui->Hide(type, duration, 0);
    }
    return false;
}

// ---- per-type hooks ------------------------------------------------------------------------------

void UIModule::RunShowHook(UIElementType target) {
    switch (target) {
        case UIElementType::MainMenu: OnMainMenuShown(); break;
        case UIElementType::ShopMenu:
            if (ShopModule* shop = KestTemplate::Shop.Get()) shop->OnShopOpening();
            SendOpenMenuEvent("shop");
            break;
        case UIElementType::GalleryMenu:
            if (GalleryModule* gallery = KestTemplate::Gallery.Get()) gallery->OnGalleryOpening();
            SendOpenMenuEvent("gallery");
            break;
        case UIElementType::LevelFailedMenu: OnLevelFailedMenuShown(); break;
        case UIElementType::LevelCompletedMenu: OnLevelCompletedMenuShown(); break;
        case UIElementType::BonusLevelRewardMenu: OnBonusLevelRewardMenuShown(); break;
        case UIElementType::TopRestartButton:
            if (kest::Button* b = topRestartLevelButton.Get()) b->interactable = true;
            break;
        case UIElementType::TopSkipLevelButton:
            if (kest::Button* b = topSkipLevelButton.Get()) b->interactable = true;
            break;
        default: break;
    }
}

void UIModule::RunHideHook(UIElementType target) {
    switch (target) {
        case UIElementType::LevelFailedMenu: StopLevelFailedCountdown(); break;
        case UIElementType::NextUnlockPanel: StopNextUnlockAnimation(); break;
        case UIElementType::ShopMenu:
            if (ShopModule* shop = KestTemplate::Shop.Get()) shop->OnShopClosing();
            break;
        case UIElementType::Dialog:
            dialogNoButtonAction = nullptr;
            dialogYesButtonAction = nullptr;
            break;
        default: break;
    }
}

void UIModule::SendOpenMenuEvent(const char* menu) {
    AnalyticsModule* analytics = KestTemplate::Analytics.Get();
    if (!analytics) return;
    const GalleryModule* gallery = KestTemplate::Gallery.Get();
    const int level = gallery ? gallery->ActiveLevelIndex() : 0;
    analytics->CustomEvent("open_menu", level, AnalyticsModule::Parameter("menu", menu));
}

// ---- fades ---------------------------------------------------------------------------------------

kest::Routine UIModule::FadeOutRoutine(float duration) {
    fadeOverlay.Show(DEFAULT_FADE_DURATION);
    co_await kest::WaitRealSeconds{duration + 0.02f};
}

kest::Routine UIModule::FadeInRoutine(float duration) {
    fadeOverlay.Hide(DEFAULT_FADE_DURATION);
    co_await kest::WaitRealSeconds{duration};
}

void UIModule::FadeToScene(int sceneBuildIndex, float duration) {
    StartRoutine(FadeToSceneRoutine(sceneBuildIndex, duration));
}

void UIModule::FadeToScene(std::string sceneName, float duration) {
    StartRoutine(FadeToSceneRoutine(std::move(sceneName), duration));
}

kest::Routine UIModule::FadeToSceneRoutine(int sceneBuildIndex, float duration) {
    return FadeToSceneRoutineInternal(sceneBuildIndex, {}, duration);
}

kest::Routine UIModule::FadeToSceneRoutine(std::string sceneName, float duration) {
    return FadeToSceneRoutineInternal(-1, std::move(sceneName), duration);
}

kest::Routine UIModule::FadeToSceneRoutineInternal(int sceneBuildIndex, std::string sceneName, float duration) {
    duration = std::fabs(duration);
    fadeOverlay.Show(duration);
    co_await kest::WaitRealSeconds{duration + 0.02f};
    KestBehaviour::TriggerLevelClosed();
    kest::Runtime& rt = kest::Runtime::Current();
    if (sceneBuildIndex >= 0)
        rt.LoadScene(sceneBuildIndex);
    else
        rt.LoadScene(sceneName);
    fadeOverlay.Hide(duration);
    co_await kest::WaitRealSeconds{duration};
}

}  // namespace KestTemplateNamespace
