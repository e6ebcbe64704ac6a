// ShopMenuUI: the ShopMenu element's behaviour, on the shop menu's object. Showing the menu runs the
// shop module's OnShopOpening (the balance, the tabs and the grid, the ad poll) and records an
// "open_menu" analytics event; hiding it runs OnShopClosing (previews of items not owned are taken
// back, the worn items saved). The menu's cells, buttons and purchases are the shop module's
// (ShopModule, ShopMenu.cpp), whose state they change.
#pragma once

#include "ui/UIMenu.h"

namespace KestTemplateNamespace {

class ShopMenuUI : public UIMenu {
public:
    void OnShown(UIModule& ui) override;
    void OnHidden(UIModule& ui) override;

    static void RegisterFields(kest::FieldRegistry& r);
};

}  // namespace KestTemplateNamespace
