#include "root/TemplateTypes.h"

#include "gallery/GalleryConfiguration.h"
#include "gallery/GalleryModule.h"
#include "kit/KitTypes.h"
#include "kit/ObjectPool.h"
#include "kit/ParticlesHolder.h"
#include "root/GameManager.h"
#include "root/KestTemplate.h"
#include "runtime/assets/ObjectTemplate.h"
#include "runtime/assets/ResourceStore.h"
#include "services/AdsConfiguration.h"
#include "services/AdsModule.h"
#include "services/AnalyticsModule.h"
#include "services/AudioModule.h"
#include "services/HouseAdProvider.h"
#include "shop/CustomizationItem.h"
#include "shop/ShopConfiguration.h"
#include "shop/ShopModule.h"
#include "ui/AnimationModule.h"
#include "ui/BannerBackground.h"
#include "ui/UIModule.h"
#include "ui/UITypes.h"

using namespace KestTemplateNamespace;

namespace {
void RegisterModules(kest::FieldRegistry& r) {
    r.AddComponentType<KestTemplate>("KestTemplate")
        .Field("adsModule", &KestTemplate::adsModule)
        .Field("analyticsModule", &KestTemplate::analyticsModule)
        .Field("animationModule", &KestTemplate::animationModule)
        .Field("audioModule", &KestTemplate::audioModule)
        .Field("galleryModule", &KestTemplate::galleryModule)
        .Field("shopModule", &KestTemplate::shopModule)
        .Field("uiModule", &KestTemplate::uiModule);
    GameManager::RegisterFields(r);
    r.AddComponentType<AdsModule>("AdsModule").Field("bannerAdBackground", &AdsModule::bannerAdBackground);
    HouseAdCard::RegisterFields(r);
    r.AddComponentType<AnalyticsModule>("AnalyticsModule");
    r.AddComponentType<AnimationModule>("AnimationModule");
    r.AddComponentType<AudioModule>("AudioModule")
        .Field("ButtonClickSoundEnabled", &AudioModule::ButtonClickSoundEnabled)
        .Field("neutralButtonClick", &AudioModule::neutralButtonClick)
        .Field("positiveButtonClick", &AudioModule::positiveButtonClick)
        .Field("negativeButtonClick", &AudioModule::negativeButtonClick)
        .Field("menuMusic", &AudioModule::menuMusic)
        .Field("playMusic", &AudioModule::playMusic)
        .Field("levelCompletedSound", &AudioModule::levelCompletedSound)
        .Field("levelFailedSound", &AudioModule::levelFailedSound)
        .Field("coinSound", &AudioModule::coinSound)
        .Field("unlockSound", &AudioModule::unlockSound);
    GalleryModule::RegisterFields(r);
    ShopModule::RegisterFields(r);
    r.AddComponentType<BannerBackground>("BannerBackground")
        .Field("color", &BannerBackground::color)
        .Field("background", &BannerBackground::background)
        .Field("canvas", &BannerBackground::canvas);
}

void RegisterKit(kest::FieldRegistry& r) {
    r.AddComponentType<ParticlesHolder>("ParticlesHolder").Field("particles", &ParticlesHolder::particles);
    RegisterKitTypes(r);
    // Pools copy object templates through the asset layer.
    ObjectPool::TemplateInstantiator = [](kest::Object& source) -> kest::SceneObject* {
        auto* objectTemplate = dynamic_cast<kest::ObjectTemplate*>(&source);
        return objectTemplate ? objectTemplate->Instantiate() : nullptr;
    };
}
}  // namespace

void RegisterTemplateTypes(kest::ResourceStore& store) {
    kest::FieldRegistry& r = store.Registry();
    RegisterModules(r);
    RegisterKit(r);
    AdsConfiguration::RegisterFields(r);
    RegisterGalleryTypes(store);
    RegisterShopTypes(store);
    RegisterUITypes(store);
}
