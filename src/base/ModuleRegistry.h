// ModuleRegistry: the seven module accessors, at the bottom of the template so that every layer can
// reach the modules without including the root. The template root (root/KestTemplate.h) derives from
// it and is the only writer: its creation step publishes the modules, so KestTemplate::UI and
// ModuleRegistry::UI are the same accessor. Game code keeps writing KestTemplate::UI; the modules and
// the kit, which rank below the root, write ModuleRegistry::UI.
#pragma once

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

class ModuleRegistry {
public:
    // The published modules: none before the root's creation step, and none once a module has been
    // destroyed. Read by any part at any time.
    static inline kest::Ref<KestTemplateNamespace::AdsModule> Ads;
    static inline kest::Ref<KestTemplateNamespace::AnalyticsModule> Analytics;
    static inline kest::Ref<KestTemplateNamespace::AnimationModule> Animation;
    static inline kest::Ref<KestTemplateNamespace::AudioModule> Audio;
    static inline kest::Ref<KestTemplateNamespace::GalleryModule> Gallery;
    static inline kest::Ref<KestTemplateNamespace::ShopModule> Shop;
    static inline kest::Ref<KestTemplateNamespace::UIModule> UI;

protected:
    ModuleRegistry() = default;
};
