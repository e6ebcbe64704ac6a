#include "games/paint/WornItems.h"

#include "games/paint/ThrowerLook.h"
#include "root/KestTemplate.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/render/Renderer.h"
#include "shop/CustomizationKinds.h"
#include "shop/ShopConfiguration.h"

using KestTemplateNamespace::CustomizationMaterial;
using KestTemplateNamespace::CustomizationSceneObject;
using KestTemplateNamespace::ShopModule;

void WornItems::Start() {
    if (!body) body = kest::Ref<kest::Renderer>(GetComponent<kest::Renderer>());
    if (!accessoryParent) accessoryParent = kest::Ref<kest::Transform>(&GetTransform());
    ShopModule* module = KestTemplate::Shop.Get();
    if (!module) return;
    shop = kest::Ref<ShopModule>(module);
    kest::Ref<WornItems> self(this);
    listener = module->OnCustomizationChanged.AddListener([self](ShopModule::ItemList& items) {
        if (WornItems* worn = self.Get()) worn->Wear(items);
    });
    Wear(module->GetActiveCustomizations());
}

void WornItems::OnDestroy() {
    if (ShopModule* module = shop.Get(); module && listener)
        module->OnCustomizationChanged.RemoveListener(listener);
    listener = 0;
}

void WornItems::RemoveAccessories() {
    for (const auto& accessory : accessories)
        if (kest::SceneObject* object = accessory.Get()) {
            // Hidden at once: the destroy itself waits for the end of the frame.
            object->SetActive(false);
            kest::Runtime::Current().Destroy(*object);
        }
    accessories.clear();
}

namespace {
// A tab's default item is what every player starts with: a plain body that shows its side's colour.
bool IsDefaultItem(const ShopModule* module, const KestTemplateNamespace::CustomizationItem* item) {
    const KestTemplateNamespace::ShopConfiguration* config = module ? module->Configuration() : nullptr;
    if (!config) return false;
    for (const auto& tab : config->m_tabs)
        if (tab.DefaultItem.Get() == item) return true;
    return false;
}
}  // namespace

void WornItems::Wear(const ShopModule::ItemList& items) {
    kest::Renderer* renderer = body.Get();
    if (renderer) {
        if (!authoredKnown) {
            authoredMaterials = renderer->SharedMaterials();
            authoredKnown = true;
        }
        renderer->SetSharedMaterials(authoredMaterials);
        renderer->SetEnabled(true);
    }
    RemoveAccessories();
    bool skin = false;
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& ref : items) {
            KestTemplateNamespace::CustomizationItem* item = ref.Get();
            if (!item) continue;
            const bool material = dynamic_cast<CustomizationMaterial*>(item) != nullptr;
            if ((pass == 0) != material) continue;
            skin = skin || (material && !IsDefaultItem(shop.Get(), item));
            if (dynamic_cast<CustomizationSceneObject*>(item)) {
                if (kest::Transform* parent = accessoryParent.Get())
                    if (kest::Transform* copy = item->Instantiate(*parent))
                        accessories.push_back(kest::Ref<kest::SceneObject>(&copy->GetSceneObject()));
            } else if (renderer) {
                item->ApplyTo(*renderer);
            }
        }
    // A plain body (the authored one or the default skin) shows its side's colour. A bought skin keeps
    // its own colours (the shadow, the label and the paint still tell the sides apart).
    if (!skin)
        if (ThrowerLook* look = GetComponent<ThrowerLook>()) look->ReapplyTint();
}

void WornItems::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<WornItems>("WornItems")
        .Field("body", &WornItems::body)
        .Field("accessoryParent", &WornItems::accessoryParent);
}
