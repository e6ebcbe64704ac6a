#include "shop/CustomizationItem.h"

#include "runtime/assets/FieldRegistry.h"
#include "shop/CustomizationKinds.h"

namespace KestTemplateNamespace {

std::string CustomizationItem::ObjectName() const {
    const std::string& name = ResourceName();
    if (name.empty()) return m_ID;
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool CustomizationItem::ApplyTo(kest::Renderer& /*renderer*/) { return false; }

kest::Transform* CustomizationItem::Instantiate(kest::Transform& /*parent*/) { return nullptr; }

}  // namespace KestTemplateNamespace

namespace KestTemplateNamespace {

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
