// ShopItem: the component on one item cell of the shop menu: the item's icon, its price, a padlock
// and a coin symbol. The shop module fills a cell with Initialize and reuses cells across tabs; the
// cell remembers which item it shows and whether it shows it as owned. Filling a cell again does not
// allocate once its price label has held its longest price.
#pragma once

#include "runtime/core/Component.h"
#include "runtime/core/Object.h"
#include "runtime/core/SceneObject.h"
#include "shop/CustomizationItem.h"

namespace kest {
class Image;
class Text;
}  // namespace kest

namespace KestTemplateNamespace {

class ShopItem : public kest::Component {
public:
    kest::Ref<kest::Image> icon;
    kest::Ref<kest::Text> priceText;      // the price of a locked item of a single-purchase tab
    kest::Ref<kest::SceneObject> lockIcon;
    kest::Ref<kest::SceneObject> coinIcon;

    // Used for locked icons when no shop module is published (the module's LockedItemColor otherwise).
    static constexpr kest::Color DEFAULT_LOCKED_COLOR{0.25f, 0.25f, 0.3f, 1};

    // Shows `item` as owned (white icon, no padlock, no price) or locked (tinted icon, padlock, and
    // with showPrice the coin symbol and the price as a plain integer).
    void Initialize(KestTemplateNamespace::CustomizationItem* item, bool isUnlocked, bool showPrice);

    KestTemplateNamespace::CustomizationItem* CustomizationItem() const { return item.Get(); }
    bool IsUnlocked() const { return isUnlocked; }

protected:
    kest::Ref<KestTemplateNamespace::CustomizationItem> item;
    bool isUnlocked = false;
};

}  // namespace KestTemplateNamespace
