// WornItems: makes the player's blob wear what the shop says it wears. It sits on the blob object of
// the player's thrower template and, from its first frame, applies the shop's worn list (the owned
// selection plus any preview in the open shop) and again every time the shop raises
// OnCustomizationChanged: material items go on `body`, texture items into body's own material
// instances, scene-object items are placed under `accessoryParent`.
// Each change starts from the body's authored materials and removes the previous accessories, so
// taking an item off (a closed preview, a default item) leaves nothing behind. A respawned blob is a
// new copy of the template and wears the same list at its first frame.
// Lifetime: the subscription ends with the component; accessory copies are children of the blob and
// go with it. Without a shop module (tests, tools) it does nothing.
#pragma once

#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Object.h"
#include "runtime/render/Material.h"
#include "shop/ShopModule.h"

namespace kest {
class FieldRegistry;
class Renderer;
class Transform;
}  // namespace kest

class WornItems : public kest::Component {
public:
    kest::Ref<kest::Renderer> body;              // default: the renderer on this object
    kest::Ref<kest::Transform> accessoryParent;  // default: this object's transform

    void Start() override;
    void OnDestroy() override;

    // Puts every item of the list on the blob, in two passes: materials first, so the textures that
    // follow land in the materials the blob will keep.
    void Wear(const KestTemplateNamespace::ShopModule::ItemList& items);
    // The accessory copies placed by the last Wear.
    const std::vector<kest::Ref<kest::SceneObject>>& Accessories() const { return accessories; }

    static void RegisterFields(kest::FieldRegistry& r);

private:
    void RemoveAccessories();

    kest::Ref<KestTemplateNamespace::ShopModule> shop;
    int listener = 0;
    bool authoredKnown = false;
    std::vector<kest::Ref<kest::Material>> authoredMaterials;
    std::vector<kest::Ref<kest::SceneObject>> accessories;
};
