// UIModule: element registration, show and hide (by type and by a game menu's name), the menus' hooks
// and the scene fade.
#include "ui/UIModule.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/KestBehaviour.h"
#include "base/ModuleRegistry.h"
#include "runtime/anim/Animation.h"
#include "runtime/anim/Animator.h"
#include "runtime/assets/ContentRefusal.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/render/Camera.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "ui/AnimationSystem.h"
#include "ui/SpawnedCoin.h"

namespace KestTemplateNamespace {
namespace {

std::string_view TypeName(UIElementType type) {
    for (const auto& [name, value] : UI_ELEMENT_TYPE_NAMES)
        if (value == type) return name;
    return "?";
}

const UIElementType* TypeNamed(std::string_view name) {
    for (const auto& entry : UI_ELEMENT_TYPE_NAMES)
        if (entry.first == name) return &entry.second;
    return nullptr;
}

// What carries a named menu's visibility: as the element list authors it, the first of a canvas
// group, a clip player or an animator on the menu's object, else the menu itself.
kest::Component* NamedMenuHandler(UIMenu& menu) {
    kest::SceneObject& object = menu.GetSceneObject();
    if (auto* group = object.GetComponent<kest::CanvasGroup>()) return group;
    if (auto* clips = object.GetComponent<kest::Animation>()) return clips;
    if (auto* animator = object.GetComponent<kest::Animator>()) return animator;
    return &menu;
}

}  // namespace

UIModule::UIModule() {
    uiElementsDictionary.reserve(16);
    activeSpawnedCoins.reserve(16);
}

// Defined here, where SpawnedCoin is a complete type; the header only forward-declares it.
UIModule::~UIModule() = default;

void UIModule::Awake() {
    RegisterElements();
    BuildCoinPool();
    WireMenus();
    if (kest::SceneObject* root = celebrationParticlesRoot.Get())
        if (auto* camera = root->GetComponent<kest::Camera>())
            camera->renderType = kest::CameraRenderType::Overlay;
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
        element.menu = kest::Ref<UIMenu>(handler->GetSceneObject().GetComponent<UIMenu>());
        if (kest::Canvas* root = kest::Canvas::FindRootCanvas(handler->GetSceneObject())) {
            auto it =
                std::find_if(found.begin(), found.end(), [root](const auto& e) { return e.first == root; });
            if (it == found.end()) {
                found.emplace_back(root, std::vector<size_t>{});
                found.back().second.reserve(2);
                it = std::prev(found.end());
            }
            it->second.push_back(i);
        } else {
            // A menu with no canvas above it is never laid out or drawn: the flow would wait for it forever.
            const std::string message = kest::Str(
                "UI element ", TypeName(element.Type()), " (object \"", handler->GetSceneObject().Name(),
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
        canvases.push_back(
            std::make_unique<UIElementCanvas>(kest::Ref<kest::Canvas>(canvas), std::move(members)));
        UIElementCanvas* holder = canvases.back().get();
        for (UIElement* element : holder->UIElements) element->Initialize(holder);
    }
}

void UIModule::WireMenus() {
    std::vector<const UIMenu*> wired;
    for (const UIElement& element : uiElements) {
        UIMenu* menu = element.menu.Get();
        if (!menu || std::find(wired.begin(), wired.end(), menu) != wired.end()) continue;
        wired.push_back(menu);
        menu->WireTo(*this, element);
    }
}

UIElement* UIModule::Find(UIElementType target) const {
    auto it = uiElementsDictionary.find(target);
    return it == uiElementsDictionary.end() ? nullptr : it->second;
}

UIMenu* UIModule::MenuOf(UIElementType target) const {
    const UIElement* element = Find(target);
    return element ? element->menu.Get() : nullptr;
}

// ---- a game's named menus ------------------------------------------------------------------------

UIModule::NamedMenu* UIModule::FindNamed(std::string_view menuName) const {
    for (const auto& named : namedMenus)
        if (named->name == menuName) return named.get();
    return nullptr;
}

UIElement* UIModule::FindMenuElement(std::string_view menuName) const {
    NamedMenu* named = FindNamed(menuName);
    return named ? &named->element : nullptr;
}

bool UIModule::JoinRootCanvas(UIElement& element) {
    kest::Canvas* root = kest::Canvas::FindRootCanvas(element.NavigationHandler()->GetSceneObject());
    if (!root) return false;
    auto it = std::find_if(canvases.begin(), canvases.end(),
                           [root](const auto& c) { return c->Canvas.Get() == root; });
    if (it == canvases.end()) {
        canvases.push_back(
            std::make_unique<UIElementCanvas>(kest::Ref<kest::Canvas>(root), std::vector<UIElement*>{}));
        it = std::prev(canvases.end());
    }
    (*it)->UIElements.push_back(&element);
    element.Initialize(it->get());
    return true;
}

bool UIModule::RegisterMenu(UIMenu& menu) {
    const std::string& name = menu.menuName;
    const std::string object(menu.GetSceneObject().Name());
    const char* refusal = nullptr;
    if (name.empty())
        refusal = "has no menuName";
    else if (TypeNamed(name))
        refusal = "takes the name of one of the template's UIElementTypes";
    else if (FindNamed(name))
        refusal = "takes the name of a menu that is registered already";
    if (refusal) {
        kest::Log::Error(kest::Str("UIModule: the menu \"", name, "\" (object \"", object, "\") ", refusal,
                                   "; it is not registered and cannot be shown"));
        return false;
    }
    auto named = std::make_unique<NamedMenu>();
    named->name = name;
    named->element.m_navigationHandler = kest::Ref<kest::Component>(NamedMenuHandler(menu));
    named->element.showAnimation = menu.showAnimation;
    named->element.hideAnimation = menu.hideAnimation;
    named->element.menu = kest::Ref<UIMenu>(&menu);
    // The element must not move once a canvas holder points at it: it lives in its own allocation.
    NamedMenu& added = *namedMenus.emplace_back(std::move(named));
    if (!JoinRootCanvas(added.element)) {
        namedMenus.pop_back();
        const std::string message =
            kest::Str("UI menu \"", name, "\" (object \"", object,
                      "\") is under no Canvas, so it can never be shown; the UI cannot "
                      "play as authored");
        kest::Log::Error(message);
        kest::RecordContentRefusal(message);
        return false;
    }
    menu.WireTo(*this, added.element);
    return true;
}

void UIModule::UnregisterMenu(UIMenu& menu) {
    auto it = std::find_if(namedMenus.begin(), namedMenus.end(),
                           [&menu](const auto& named) { return named->element.menu.Get() == &menu; });
    if (it == namedMenus.end()) return;
    UIElement* element = &(*it)->element;
    if (UIElementCanvas* holder = element->canvasHolder) {
        std::erase(holder->UIElements, element);
        // A canvas that only games' menus used goes with the last of them (the template's own
        // canvases always keep their listed elements).
        if (holder->UIElements.empty())
            std::erase_if(canvases, [holder](const auto& c) { return c.get() == holder; });
    }
    namedMenus.erase(it);
}

// ---- show and hide -------------------------------------------------------------------------------

void UIModule::StartVisibilityJob(UIElementType type, std::string_view menuName, bool show, float duration,
                                  float delay, float autoHideInSeconds) {
    UIElementSetVisibilityJob& job = AnimationSystem<UIElementSetVisibilityJob>::NewAnimation();
    job.type = type;
    job.menuName.assign(menuName);
    job.shouldShow = show;
    job.duration = duration;
    job.autoHideInSeconds = autoHideInSeconds;
    job.t = delay;
}

void UIModule::ShowElement(UIElement& element, float duration) {
    element.Show(duration);
    if (UIMenu* menu = element.menu.Get()) menu->OnShown(*this);
}

bool UIModule::HideElement(UIElement& element, float duration) {
    if (!element.IsVisible()) return false;
    element.Hide(duration);
    if (UIMenu* menu = element.menu.Get()) menu->OnHidden(*this);
    return true;
}

void UIModule::Show(UIElementType target, float duration, float delay, float autoHideInSeconds) {
    if (delay > 0) {
        StartVisibilityJob(target, {}, true, duration, delay, autoHideInSeconds);
        return;
    }
    UIElement* element = Find(target);
    if (!element) return;
    ShowElement(*element, duration);
    if (autoHideInSeconds > 0) Hide(target, duration, autoHideInSeconds);
    if (!OnUIElementShown.Empty()) OnUIElementShown.Invoke(target);
}

void UIModule::Hide(UIElementType target, float duration, float delay) {
    if (delay > 0) {
        StartVisibilityJob(target, {}, false, duration, delay, 0);
        return;
    }
    if (UIElement* element = Find(target)) HideElement(*element, duration);
}

bool UIModule::IsVisible(UIElementType target) const {
    // Answers the requested state: false from the moment a hide begins, even while the element is
    // still fading on screen.
    const UIElement* element = Find(target);
    return element && element->IsVisible();
}

void UIModule::Show(std::string_view menuName, float duration, float delay, float autoHideInSeconds) {
    if (const UIElementType* type = TypeNamed(menuName))
        return Show(*type, duration, delay, autoHideInSeconds);
    if (delay > 0) {
        StartVisibilityJob(UIElementType::TotalCoinsText, menuName, true, duration, delay, autoHideInSeconds);
        return;
    }
    NamedMenu* named = FindNamed(menuName);
    if (!named) return;
    ShowElement(named->element, duration);
    if (autoHideInSeconds > 0) Hide(menuName, duration, autoHideInSeconds);
}

void UIModule::Hide(std::string_view menuName, float duration, float delay) {
    if (const UIElementType* type = TypeNamed(menuName)) return Hide(*type, duration, delay);
    if (delay > 0) {
        StartVisibilityJob(UIElementType::TotalCoinsText, menuName, false, duration, delay, 0);
        return;
    }
    if (NamedMenu* named = FindNamed(menuName)) HideElement(named->element, duration);
}

bool UIModule::IsVisible(std::string_view menuName) const {
    if (const UIElementType* type = TypeNamed(menuName)) return IsVisible(*type);
    const NamedMenu* named = FindNamed(menuName);
    return named && named->element.IsVisible();
}

void UIModule::HideAllHUDElements(float duration) {
    // Acts only on what is visible now; a delayed Show already queued still fires afterwards. The
    // same holds for the other two groups.
    for (UIElementType type : UIElement::UI_HUD_ELEMENTS) Hide(type, duration, 0);
}

void UIModule::HideAllTutorials(float duration) {
    for (UIElementType type : UIElement::UI_TUTORIALS) Hide(type, duration, 0);
}

void UIModule::HideAllMenus(float duration) {
    for (UIElementType type : UIElement::UI_MENUS) Hide(type, duration, 0);
    // By index: a menu's hide hook may register or unregister menus.
    for (size_t i = 0; i < namedMenus.size(); ++i) HideElement(namedMenus[i]->element, duration);
}

void UIModule::HideAllUIElements(float duration) {
    // Together the three groups cover every UIElementType. A new type has to join one of them, or
    // this call leaves it on screen. The fade overlay is held outside the element list and is not
    // affected.
    HideAllHUDElements(duration);
    HideAllTutorials(duration);
    HideAllMenus(duration);
}

bool UIModule::UIElementSetVisibilityJob::Execute(float deltaTime) {
    t -= deltaTime;
    if (t > 0) return true;
    UIModule* ui = ModuleRegistry::UI.Get();
    if (!ui) return false;
    if (!menuName.empty()) {
        if (shouldShow)
            ui->Show(std::string_view(menuName), duration, 0, autoHideInSeconds);
        else
            ui->Hide(std::string_view(menuName), duration, 0);
    } else if (shouldShow) {
        ui->Show(type, duration, 0, autoHideInSeconds);
    } else {
        ui->Hide(type, duration, 0);
    }
    return false;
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
    // Not a coroutine itself: it hands on the inner routine, with an empty name because the index
    // decides. The name overload passes -1 as the index to select loading by name.
    return FadeToSceneRoutineInternal(sceneBuildIndex, {}, duration);
}

kest::Routine UIModule::FadeToSceneRoutine(std::string sceneName, float duration) {
    return FadeToSceneRoutineInternal(-1, std::move(sceneName), duration);
}

kest::Routine UIModule::FadeToSceneRoutineInternal(int sceneBuildIndex, std::string sceneName,
                                                   float duration) {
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
