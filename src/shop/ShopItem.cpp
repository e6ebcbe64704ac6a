#include "shop/ShopItem.h"

#include <charconv>

#include "root/KestTemplate.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "shop/ShopModule.h"

namespace KestTemplateNamespace {

void ShopItem::Initialize(KestTemplateNamespace::CustomizationItem* customizationItem, bool unlocked,
                          bool showPrice) {
    item = kest::Ref<KestTemplateNamespace::CustomizationItem>(customizationItem);
    isUnlocked = unlocked;
    kest::Image* image = icon.Get();
    if (image) image->sprite = customizationItem ? customizationItem->m_Icon : kest::Ref<kest::Sprite>();

    // Coin symbol and price label both follow this flag, so they appear together. A null item
    // never counts as priced, which makes reading m_Price below valid.
    const bool priced = !unlocked && showPrice && customizationItem;
    if (image) {
        if (unlocked) {
            image->color = kest::Color::White();
        } else {
            const ShopModule* shop = KestTemplate::Shop.Get();
            image->color = shop ? shop->LockedItemColor() : ShopItem::DEFAULT_LOCKED_COLOR;
        }
    }
    if (kest::SceneObject* lock = lockIcon.Get()) lock->SetActive(!unlocked);
    if (kest::SceneObject* coin = coinIcon.Get()) coin->SetActive(priced);
    if (kest::Text* label = priceText.Get()) {
        if (!priced) {
            label->SetCharacters("", 0);
            return;
        }
        // A 64-bit integer needs at most 20 characters with its sign, so 24 always suffice. The
        // text is not null-terminated; its length is passed along instead.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, customizationItem->m_Price).ptr;
        label->SetCharacters(digits, static_cast<size_t>(end - digits));
    }
}

}  // namespace KestTemplateNamespace
