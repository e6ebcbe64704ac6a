// KestTemplate: the template root, the one object that lives for the whole run. It is made from the
// resource "KestTemplate" by Initialize before the first scene loads, owns the seven modules on their
// own kept-alive objects, publishes them through the static accessors below, records which game
// version ran last, and clears the level's presentation state when a level closes.
// The static accessors are written only by the root's creation step and read by every part.
#pragma once

#include <string>

#include "base/SingletonBehaviour.h"
#include "runtime/core/Object.h"

namespace KestTemplateNamespace {
class AdsModule;
class AnalyticsModule;
class AnimationModule;
class AudioModule;
class GalleryModule;
class ShopModule;
class UIModule;
}  // namespace KestTemplateNamespace

class KestTemplate : public SingletonBehaviour<KestTemplate> {
public:
    static constexpr const char* PREFS_GAME_VERSION = "Kest_GameVersion";
    static constexpr const char* RESOURCE_NAME = "KestTemplate";

    struct SessionVersion {
        std::string previousVersion;
        std::string currentVersion;
    };

    // Set in the root object template; Analytics, Animation and Audio are created when missing.
    kest::Ref<KestTemplateNamespace::AdsModule> adsModule;
    kest::Ref<KestTemplateNamespace::AnalyticsModule> analyticsModule;
    kest::Ref<KestTemplateNamespace::AnimationModule> animationModule;
    kest::Ref<KestTemplateNamespace::AudioModule> audioModule;
    kest::Ref<KestTemplateNamespace::GalleryModule> galleryModule;
    kest::Ref<KestTemplateNamespace::ShopModule> shopModule;
    kest::Ref<KestTemplateNamespace::UIModule> uiModule;

    // The published modules: none before Initialize, and none once a module has been destroyed.
    static inline kest::Ref<KestTemplateNamespace::AdsModule> Ads;
    static inline kest::Ref<KestTemplateNamespace::AnalyticsModule> Analytics;
    static inline kest::Ref<KestTemplateNamespace::AnimationModule> Animation;
    static inline kest::Ref<KestTemplateNamespace::AudioModule> Audio;
    static inline kest::Ref<KestTemplateNamespace::GalleryModule> Gallery;
    static inline kest::Ref<KestTemplateNamespace::ShopModule> Shop;
    static inline kest::Ref<KestTemplateNamespace::UIModule> UI;
    static inline SessionVersion Session;

    // Creates the root from its resource and keeps it alive. Answers false (after logging which
    // resource and why) when the root cannot be made; the program cannot run without it.
    static bool Initialize();

    void Awake() override;
    void Start() override;
    void OnLevelClosed() override;

    // Resets the published accessors (tests that build several roots in one process).
    static void ResetAccessors();

private:
    void ClearCelebration();
};

// Hands the default configuration assets to the gallery, ads and shop modules, once, after the first
// scene's objects exist and before any first frame.
class KestTemplateSetup {
public:
    static constexpr const char* DEFAULT_GALLERY_CONFIG_NAME = "Default Gallery Config";
    static constexpr const char* DEFAULT_ADS_CONFIG_NAME = "Default Ads Config";
    static constexpr const char* DEFAULT_SHOP_CONFIG_NAME = "Default Shop Config";
    static void Setup();
};
