/*
 * Applies a shop item's look to a character by swapping a renderer's materials, by setting
 * textures on them, or by placing a template copy under a transform. The base class answers
 * ApplyTo with false and Instantiate with null, so a caller can ask an item for either and tell
 * from the result whether anything happened. Material and texture entries address slots by index,
 * clamped to what the renderer has. The MissingAssetField methods name the first reference that
 * does not resolve, or return an empty string.
 */
#include "shop/CustomizationItem.h"

#include <algorithm>

#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Log.h"
#include "runtime/core/Transform.h"
#include "runtime/render/Renderer.h"
#include "shop/CustomizationKinds.h"

namespace KestTemplateNamespace {

// Takes the part after the last slash: "Hats/TopHat" gives "TopHat", and a name without a slash is
// used whole. An item with no resource name falls back to its id.
std::string CustomizationItem::ObjectName() const {
    const std::string& name = ResourceName();
    if (name.empty()) return m_ID;
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool CustomizationItem::ApplyTo(kest::Renderer& /*renderer*/) { return false; }

kest::Transform* CustomizationItem::Instantiate(kest::Transform& /*parent*/) { return nullptr; }

namespace {

// A material index clamped to the renderer's slots (0 when it has none).
size_t ClampSlot(int32_t index, size_t slotCount) {
    // With three slots, -1 becomes 0 and 7 becomes 2. The 0 for an empty list is not a valid
    // index, so callers check for emptiness before using it.
    if (slotCount == 0) return 0;
    return static_cast<size_t>(std::clamp<int64_t>(index, 0, static_cast<int64_t>(slotCount) - 1));
}

// The texture property an entry sets on a material: its main name when the material has it.
const std::string& TextureProperty(const kest::Material& material, const CustomizationTexture::TextureData& data) {
    // The fallback name is returned without testing that the material has it. The result refers
    // into `data`, so it must not outlive the entry.
    return material.HasProperty(data.MaterialProperty) ? data.MaterialProperty : data.MaterialFallbackProperty;
}

// Puts the texture into the property; true when the property held another one.
bool SetTextureIfDifferent(kest::Material& material, const CustomizationTexture::TextureData& data,
                           kest::Texture& texture) {
    // Textures are compared by identity, so applying the same item twice reports no change the
    // second time.
    const std::string& property = TextureProperty(material, data);
    if (material.GetTexture(property).Get() == &texture) return false;
    material.SetTexture(property, kest::Ref<kest::Texture>(&texture));
    return true;
}

}  // namespace

kest::Material* CustomizationMaterial::Material() const {
    return m_materials.empty() ? nullptr : m_materials.front().Material.GetObject<kest::Material>();
}

bool CustomizationMaterial::ApplyTo(kest::Renderer& renderer) {
    if (m_materials.empty()) return false;
    // An index of 0 or below would clamp to the first slot anyway, so a single such entry skips
    // copying the whole slot list.
    if (m_materials.size() == 1 && m_materials.front().MaterialIndex <= 0) {
        kest::Material* material = Material();
        if (!material || renderer.SharedMaterial().Get() == material) return false;
        renderer.SetSharedMaterial(kest::Ref<kest::Material>(material));
        return true;
    }
    // Edits are gathered in a copy of the list and written back in one call. Entries whose
    // material does not resolve are passed over, and when two entries clamp to the same slot the
    // later one wins.
    std::vector<kest::Ref<kest::Material>> slots = renderer.SharedMaterials();
    bool changed = false;
    for (const MaterialData& data : m_materials) {
        kest::Material* material = data.Material.GetObject<kest::Material>();
        if (!material || slots.empty()) continue;
        kest::Ref<kest::Material>& slot = slots[ClampSlot(data.MaterialIndex, slots.size())];
        if (slot.Get() == material) continue;
        slot = kest::Ref<kest::Material>(material);
        changed = true;
    }
    renderer.SetSharedMaterials(std::move(slots));
    return changed;
}

// For a broken second entry this gives "m_materials[1].Material". An empty list counts as
// complete.
std::string CustomizationMaterial::MissingAssetField() const {
    for (size_t i = 0; i < m_materials.size(); ++i)
        if (!m_materials[i].Material.GetObject<kest::Material>()) return kest::Str("m_materials[", i, "].Material");
    return {};
}

std::string CustomizationTexture::MissingAssetField() const {
    for (size_t i = 0; i < m_textures.size(); ++i)
        if (!m_textures[i].Texture.GetObject<kest::Texture>()) return kest::Str("m_textures[", i, "].Texture");
    return {};
}

std::string CustomizationSceneObject::MissingAssetField() const { return Template() ? std::string() : "m_template"; }

kest::Texture* CustomizationTexture::Texture() const {
    return m_textures.empty() ? nullptr : m_textures.front().Texture.GetObject<kest::Texture>();
}

bool CustomizationTexture::ApplyTo(kest::Renderer& renderer) {
    // An item without textures means showing nothing: the renderer is switched off, and the answer
    // is true even if it was off already.
    if (m_textures.empty()) {
        renderer.SetEnabled(false);
        return true;
    }
    // Undoes the switch-off that an item without textures may have left behind.
    renderer.SetEnabled(true);
    if (m_textures.size() == 1 && m_textures.front().MaterialIndex <= 0) {
        kest::Texture* texture = Texture();
        // The renderer is asked for its material only when there is a texture to put on it.
        kest::Material* material = texture ? renderer.GetMaterial() : nullptr;
        return material && SetTextureIfDifferent(*material, m_textures.front(), *texture);
    }
    std::vector<kest::Ref<kest::Material>> instances = renderer.GetMaterials();
    bool changed = false;
    for (const TextureData& data : m_textures) {
        kest::Texture* texture = data.Texture.GetObject<kest::Texture>();
        if (!texture || instances.empty()) continue;
        if (kest::Material* material = instances[ClampSlot(data.MaterialIndex, instances.size())].Get())
            changed = SetTextureIfDifferent(*material, data, *texture) || changed;
    }
    renderer.SetMaterials(std::move(instances));
    return changed;
}

// The copy is parented first and placed afterwards, so position, rotation and scale are relative
// to the parent and replace those of the template's root. Null means that there was no template or
// that no copy could be made.
kest::Transform* CustomizationSceneObject::Instantiate(kest::Transform& parent) {
    const kest::ObjectTemplate* objectTemplate = Template();
    if (!objectTemplate) return nullptr;
    kest::SceneObject* copy = objectTemplate->Instantiate(&parent);
    if (!copy) return nullptr;
    kest::Transform& transform = copy->GetTransform();
    transform.SetLocalPosition(m_position);
    transform.SetLocalEulerAngles(m_rotation);
    transform.SetLocalScale(m_scale);
    return &transform;
}

}  // namespace KestTemplateNamespace

namespace KestTemplateNamespace {

// Registers the base item together with its kinds. Each kind names CustomizationItem as its base,
// so id, price and icon are listed only once.
void CustomizationItem::RegisterFields(kest::FieldRegistry& registry) {
    // m_Category is not authored: the shop module copies it from the item's tab.
    registry.AddAssetType<CustomizationItem>("CustomizationItem")
        .Field("m_ID", &CustomizationItem::m_ID)
        .Field("m_Price", &CustomizationItem::m_Price)
        .Field("m_Icon", &CustomizationItem::m_Icon);

    registry.AddRecordType<CustomizationObjectHolder>("CustomizationObjectHolder")
        .Field("heldObject", &CustomizationObjectHolder::heldObject)
        .Field("resourcesPath", &CustomizationObjectHolder::resourcesPath);

    using MaterialData = CustomizationMaterial::MaterialData;
    registry.AddRecordType<MaterialData>("CustomizationMaterial.MaterialData")
        .Field("Material", &MaterialData::Material)
        .Field("MaterialIndex", &MaterialData::MaterialIndex);
    registry.AddAssetType<CustomizationMaterial>("CustomizationMaterial")
        .Base<CustomizationItem>()
        .Field("m_materials", &CustomizationMaterial::m_materials);

    using TextureData = CustomizationTexture::TextureData;
    registry.AddRecordType<TextureData>("CustomizationTexture.TextureData")
        .Field("Texture", &TextureData::Texture)
        .Field("MaterialIndex", &TextureData::MaterialIndex)
        .Field("MaterialProperty", &TextureData::MaterialProperty)
        .Field("MaterialFallbackProperty", &TextureData::MaterialFallbackProperty);
    registry.AddAssetType<CustomizationTexture>("CustomizationTexture")
        .Base<CustomizationItem>()
        .Field("m_textures", &CustomizationTexture::m_textures);

    registry.AddAssetType<CustomizationSceneObject>("CustomizationSceneObject")
        .Base<CustomizationItem>()
        .Field("m_template", &CustomizationSceneObject::m_template)
        .Field("m_position", &CustomizationSceneObject::m_position)
        .Field("m_rotation", &CustomizationSceneObject::m_rotation)
        .Field("m_scale", &CustomizationSceneObject::m_scale);
}

}  // namespace KestTemplateNamespace
