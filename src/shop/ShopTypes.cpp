// Field registration of the shop's components: the module with its menu references, and the two
// menu cells (ShopTab, ShopItem).
#include "runtime/anim/Animator.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/GridLayout.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/ScrollView.h"
#include "runtime/ui/Text.h"
#include "shop/ShopModule.h"

namespace KestTemplateNamespace {

// ShopItem keeps its shown item protected; the registry reads only its authored parts.
void ShopModule::RegisterFields(kest::FieldRegistry& r) {
    // Each entry ties a name to a member pointer. The compiler checks the pointer but not the
    // string, so renaming a member leaves its string as it was until someone edits it. The entries
    // are references except lockedItemColor and randomUnlockSwapCurve, which are held by value.
    // buyButtonCanvasGroup has no entry because it is added at creation instead of authored, and
    // the wallet, selection and routine state has none because it is loaded or built at run time.
    r.AddComponentType<ShopModule>("ShopModule")
        .Field("shopTabTemplate", &ShopModule::shopTabTemplate)
        .Field("shopItemTemplate", &ShopModule::shopItemTemplate)
        .Field("background", &ShopModule::background)
        .Field("itemsScrollView", &ShopModule::itemsScrollView)
        .Field("tabsHolder", &ShopModule::tabsHolder)
        .Field("itemsHolder", &ShopModule::itemsHolder)
        .Field("closeButton", &ShopModule::closeButton)
        .Field("buyButton", &ShopModule::buyButton)
        .Field("watchVideoAdButton", &ShopModule::watchVideoAdButton)
        .Field("watchVideoAdForCoinsButton", &ShopModule::watchVideoAdForCoinsButton)
        .Field("watchVideoAdForCoinsButtonText", &ShopModule::watchVideoAdForCoinsButtonText)
        .Field("coinsText", &ShopModule::coinsText)
        .Field("buyButtonLabelText", &ShopModule::buyButtonLabelText)
        .Field("buyButtonPriceText", &ShopModule::buyButtonPriceText)
        .Field("selectedItemHighlight", &ShopModule::selectedItemHighlight)
        .Field("tabActiveSprite", &ShopModule::tabActiveSprite)
        .Field("tabInactiveSprite", &ShopModule::tabInactiveSprite)
        .Field("lockedItemColor", &ShopModule::lockedItemColor)
        .Field("randomUnlockSwapCurve", &ShopModule::randomUnlockSwapCurve)
        .Field("rankProgressRoot", &ShopModule::rankProgressRoot)
        .Field("rankIcon", &ShopModule::rankIcon)
        .Field("rankText", &ShopModule::rankText)
        .Field("nextRankProgress", &ShopModule::nextRankProgress)
        .Field("rankUpAnim", &ShopModule::rankUpAnim)
        .Field("shopCanvasGroup", &ShopModule::shopCanvasGroup);
    // ShopTab declares no registration function of its own, so this call covers it. Its entries
    // are references; the icon, the click binding and the active look are set later by the module.
    r.AddComponentType<ShopTab>("ShopTab")
        .Field("m_icon", &ShopTab::m_icon)
        .Field("m_background", &ShopTab::m_background)
        .Field("m_button", &ShopTab::m_button);
    // Cells are reused across tabs, so the item a cell shows is run-time state. These four members
    // must stay accessible to ShopModule, whose function takes their addresses.
    r.AddComponentType<ShopItem>("ShopItem")
        .Field("icon", &ShopItem::icon)
        .Field("priceText", &ShopItem::priceText)
        .Field("lockIcon", &ShopItem::lockIcon)
        .Field("coinIcon", &ShopItem::coinIcon);
}

}  // namespace KestTemplateNamespace
