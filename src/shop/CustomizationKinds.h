// The three kinds of shop item and the holder they reference their assets through:
// CustomizationMaterial (swaps materials on a renderer), CustomizationTexture (swaps textures inside a
// renderer's materials, or hides the renderer when it lists none) and CustomizationSceneObject (places
// a copy of an object template under a parent). Configuration assets with public authored fields;
// they are read-only at run time apart from what CustomizationItem allows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "shop/CustomizationItem.h"

namespace KestTemplateNamespace {

// Either a direct reference to an asset or the path of one in the resource store; the path is used
// only while the reference is empty.
struct CustomizationObjectHolder {
    kest::Ref<kest::Object> heldObject;
    std::string resourcesPath;
};

class CustomizationMaterial : public CustomizationItem {
public:
    struct MaterialData {
        CustomizationObjectHolder Material;  // holds a material
        int32_t MaterialIndex = 0;           // the renderer's material slot to replace
    };

    std::vector<MaterialData> m_materials;

    const std::vector<MaterialData>& Materials() const { return m_materials; }
};

class CustomizationTexture : public CustomizationItem {
public:
    struct TextureData {
        CustomizationObjectHolder Texture;
        int32_t MaterialIndex = 0;
        std::string MaterialProperty = "_MainTex";          // set when the material has it
        std::string MaterialFallbackProperty = "_BaseMap";  // set otherwise
    };

    // Empty: applying the item hides the renderer.
    std::vector<TextureData> m_textures;

    const std::vector<TextureData>& Textures() const { return m_textures; }
};

class CustomizationSceneObject : public CustomizationItem {
public:
    CustomizationObjectHolder m_template;  // the object template (or a component on it)
    kest::Vec3 m_position{0, 0, 0};        // local to the parent
    kest::Vec3 m_rotation{0, 0, 0};        // local Euler angles in degrees
    kest::Vec3 m_scale{1, 1, 1};

    kest::Vec3 Position() const { return m_position; }
    kest::Vec3 Rotation() const { return m_rotation; }
    kest::Vec3 Scale() const { return m_scale; }
};

}  // namespace KestTemplateNamespace
