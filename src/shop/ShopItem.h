// ShopItem: the component on one item cell of the shop menu: the item's icon, its price, a padlock
// and a coin symbol. The shop module fills a cell with Initialize (added with the menu) and reuses
// cells across tabs; the cell remembers which item it shows and whether it shows it as owned.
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

    KestTemplateNamespace::CustomizationItem* CustomizationItem() const { return item.Get(); }
    bool IsUnlocked() const { return isUnlocked; }

protected:
    kest::Ref<KestTemplateNamespace::CustomizationItem> item;
    bool isUnlocked = false;
};

}  // namespace KestTemplateNamespace
