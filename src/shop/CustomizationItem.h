// CustomizationItem: one entry of the shop's catalogue (identifier, price, icon, category), a
// configuration asset referenced from the tabs of a ShopConfiguration. The concrete kinds (material,
// texture and scene-object items, CustomizationKinds.h) derive from it and override the hooks that put
// an item on a character; the base answers that it changes nothing.
// Authored fields are public. At run time only the category (copied from the item's tab when the shop
// module installs its configuration) and the price (UpdatePrice) change. Owned by the resource store
// (or whoever made it); everyone else keeps a Ref.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/assets/Asset.h"
#include "runtime/core/Object.h"
#include "runtime/render/Texture.h"

namespace kest {
class FieldRegistry;
class ResourceStore;
class Renderer;
class Transform;
}  // namespace kest

namespace KestTemplateNamespace {

class CustomizationItem : public kest::Asset {
public:
    std::string m_ID;               // unlocked and worn items are stored by it
    int64_t m_Price = 0;            // 0 or less: free, always counts as unlocked
    kest::Ref<kest::Sprite> m_Icon;
    std::string m_Category;         // not authored: filled from the item's tab

    const std::string& ID() const { return m_ID; }
    int64_t Price() const { return m_Price; }
    kest::Ref<kest::Sprite> Icon() const { return m_Icon; }
    const std::string& Category() const { return m_Category; }
    void UpdatePrice(int64_t price) { m_Price = price; }

    // The asset's own name (for example "RedCap": the last part of its resource name, or the ID for
    // an item made in code), which the shop's analytics events use; distinct from m_ID.
    virtual std::string ObjectName() const;

    // Puts the item on a renderer of the character; true when something changed.
    virtual bool ApplyTo(kest::Renderer& renderer);
    // Places a copy of the item under `parent`; the copy's transform, or none.
    virtual kest::Transform* Instantiate(kest::Transform& parent);
    // The authored field whose material, texture or template cannot be found ("m_materials[1].Material"),
    // or empty when the item's look is complete. The shop shows such an item locked and unbuyable.
    virtual std::string MissingAssetField() const { return {}; }

    // Registers "CustomizationItem", its three kinds and their records with the field registry.
    static void RegisterFields(kest::FieldRegistry& registry);
};

}  // namespace KestTemplateNamespace
