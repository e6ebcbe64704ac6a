// GalleryMenuUI: the GalleryMenu element's behaviour, on the gallery menu's object. Showing the menu
// runs the gallery module's OnGalleryOpening (the cells, built once per configuration, the active
// level selected) and records an "open_menu" analytics event. The cells, the play and close buttons
// are the gallery module's (GalleryModule, GalleryMenu.cpp).
#pragma once

#include "ui/UIMenu.h"

namespace KestTemplateNamespace {

class GalleryMenuUI : public UIMenu {
public:
    void OnShown(UIModule& ui) override;

    static void RegisterFields(kest::FieldRegistry& r);
};

}  // namespace KestTemplateNamespace
