#include "root/KestTemplate.h"

#include "gallery/GalleryModule.h"
#include "root/TemplateTypes.h"
#include "runtime/assets/ObjectTemplate.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/engine/Engine.h"
#include "runtime/services/Haptics.h"
#include "runtime/tween/TweenService.h"
#include "services/AdsModule.h"
#include "services/AnalyticsModule.h"
#include "services/AudioModule.h"
#include "shop/ShopModule.h"
#include "ui/AnimationModule.h"
#include "ui/UIModule.h"

using namespace KestTemplateNamespace;

namespace {
kest::Component* AsComponent(kest::Object* o) { return dynamic_cast<kest::Component*>(o); }

// Makes a module the root template did not provide, beside the UI module (or under the root when the
// template has no UI module either), keeping its world placement.
template <typename M>
kest::Ref<M> CreateModule(const char* name, kest::Transform& fallbackParent, kest::Object* uiModule) {
    kest::SceneObject& object = kest::Runtime::Current().CreateObject(name);
    M& module = object.AddComponent<M>();
    kest::Transform* parent = &fallbackParent;
    if (kest::Component* ui = AsComponent(uiModule)) parent = ui->GetTransform().Parent();
    if (parent) object.GetTransform().SetParent(parent, true);
    return kest::Ref<M>(&module);
}
}  // namespace

bool KestTemplate::Initialize() {
    kest::Engine& rt = kest::Engine::Current();
    rt.RegisterTypes(&RegisterTemplateTypes);
    kest::ResourceStore& store = rt.Resources();
    const auto file = store.FileOf(RESOURCE_NAME);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        kest::Log::Error(kest::Str("The template root resource \"", RESOURCE_NAME, "\" is missing: no file ",
                                   file.string()));
        return false;
    }
    auto* rootTemplate = store.Load<kest::ObjectTemplate>(RESOURCE_NAME);
    if (!rootTemplate) {
        kest::Log::Error(kest::Str("The template root resource \"", RESOURCE_NAME,
                                   "\" cannot be used: it is not a readable object template (see the error above)"));
        return false;
    }
    // Instantiating runs the root's Awake at once, so every accessor is filled before scene 0 exists.
    kest::SceneObject* root = rootTemplate->Instantiate();
    if (!root || !root->GetComponent<KestTemplate>()) {
        kest::Log::Error(kest::Str("The template root resource \"", RESOURCE_NAME,
                                   "\" has no KestTemplate component on its root object"));
        if (root) rt.DestroyImmediate(*root);
        return false;
    }
    rt.KeepAlive(*root);
    return true;
}

void KestTemplate::Awake() {
    SingletonBehaviour<KestTemplate>::Awake();
    kest::Engine& rt = kest::Engine::Current();

    kest::Object* ui = uiModule.GetObject();
    if (!analyticsModule) analyticsModule = CreateModule<AnalyticsModule>("Analytics", GetTransform(), ui);
    if (!animationModule) animationModule = CreateModule<AnimationModule>("Animation", GetTransform(), ui);
    if (!audioModule) audioModule = CreateModule<AudioModule>("Audio", GetTransform(), ui);

    Ads = adsModule;
    Analytics = analyticsModule;
    Animation = animationModule;
    Audio = audioModule;
    Gallery = galleryModule;
    Shop = shopModule;
    UI = uiModule;

    rt.screen.sleepTimeout = kest::ScreenState::NeverSleep;

    kest::Haptics& haptics = kest::Haptics::Install(rt);
    haptics.Initialize(&rt.Preferences());
    (void)haptics.VibrationEnabled();

    kest::PreferenceStore& prefs = rt.Preferences();
    const std::string previous = prefs.GetString(PREFS_GAME_VERSION, "0.0");
    const std::string current = KEST_VERSION;
    if (previous != current) {
        prefs.SetString(PREFS_GAME_VERSION, current);
        prefs.Save();
    }
    Session = SessionVersion{previous, current};

    // Every module becomes a kept-alive top-level object of its own, last child first.
    kest::Transform& self = GetTransform();
    for (int i = self.ChildCount() - 1; i >= 0; --i) {
        kest::Transform* child = self.GetChild(i);
        child->SetParent(nullptr, true);
        rt.KeepAlive(child->GetSceneObject());
    }

    if (Analytics) Analytics->Initialize();
}

void KestTemplate::Start() {
    kest::ResourceStore& store = kest::Engine::Current().Resources();
    if (adsModule)
        if (auto* c = store.Load<AdsConfiguration>("AdsConfiguration")) adsModule->SetConfiguration(c);
    if (galleryModule)
        if (auto* c = store.Load<GalleryConfiguration>("GalleryConfiguration"))
            galleryModule->SetConfiguration(kest::Ref<GalleryConfiguration>(c));
    if (shopModule)
        if (auto* c = store.Load<ShopConfiguration>("ShopConfiguration"))
            shopModule->SetConfiguration(kest::Ref<ShopConfiguration>(c));
}

void KestTemplate::OnLevelClosed() {
    ClearCelebration();
    if (Animation) Animation->Clear(false);
    kest::Engine::Current().Tweens().KillAll(false);
}

void KestTemplateSetup::Setup() {
    kest::ResourceStore& store = kest::Engine::Current().Resources();
    if (KestTemplate::Gallery)
        if (auto* c = store.Load<GalleryConfiguration>(DEFAULT_GALLERY_CONFIG_NAME))
            KestTemplate::Gallery->SetConfiguration(kest::Ref<GalleryConfiguration>(c));
    if (KestTemplate::Ads)
        if (auto* c = store.Load<AdsConfiguration>(DEFAULT_ADS_CONFIG_NAME)) KestTemplate::Ads->SetConfiguration(c);
    if (KestTemplate::Shop)
        if (auto* c = store.Load<ShopConfiguration>(DEFAULT_SHOP_CONFIG_NAME))
            KestTemplate::Shop->SetConfiguration(kest::Ref<ShopConfiguration>(c));
}

void KestTemplate::ClearCelebration() {
    if (UI) UI->ClearCelebrationParticles();
}

void KestTemplate::ResetAccessors() {
    Ads.Reset();
    Analytics.Reset();
    Animation.Reset();
    Audio.Reset();
    Gallery.Reset();
    Shop.Reset();
    UI.Reset();
    Session = {};
}
