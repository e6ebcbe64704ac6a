#include "shop/ShopMenuUI.h"

#include "gallery/GalleryModule.h"
#include "base/ModuleRegistry.h"
#include "runtime/assets/FieldRegistry.h"
#include "services/AnalyticsModule.h"
#include "shop/ShopModule.h"

namespace KestTemplateNamespace {

void ShopMenuUI::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<ShopMenuUI>("ShopMenuUI").Base<UIMenu>();
}

void ShopMenuUI::OnShown(UIModule&) {
    if (ShopModule* shop = ModuleRegistry::Shop.Get()) shop->OnShopOpening();
    if (AnalyticsModule* analytics = ModuleRegistry::Analytics.Get()) {
        const GalleryModule* gallery = ModuleRegistry::Gallery.Get();
        analytics->CustomEvent("open_menu", gallery ? gallery->ActiveLevelIndex() : 0,
                               AnalyticsModule::Parameter("menu", "shop"));
    }
}

void ShopMenuUI::OnHidden(UIModule&) {
    if (ShopModule* shop = ModuleRegistry::Shop.Get()) shop->OnShopClosing();
}

}  // namespace KestTemplateNamespace
