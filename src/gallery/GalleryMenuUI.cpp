#include "gallery/GalleryMenuUI.h"

#include "gallery/GalleryModule.h"
#include "base/ModuleRegistry.h"
#include "runtime/assets/FieldRegistry.h"
#include "services/AnalyticsModule.h"

namespace KestTemplateNamespace {

void GalleryMenuUI::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<GalleryMenuUI>("GalleryMenuUI").Base<UIMenu>();
}

void GalleryMenuUI::OnShown(UIModule&) {
    GalleryModule* gallery = ModuleRegistry::Gallery.Get();
    if (gallery) gallery->OnGalleryOpening();
    if (AnalyticsModule* analytics = ModuleRegistry::Analytics.Get())
        analytics->CustomEvent("open_menu", gallery ? gallery->ActiveLevelIndex() : 0,
                               AnalyticsModule::Parameter("menu", "gallery"));
}

}  // namespace KestTemplateNamespace
