// The three kinds of shop item and the holder they reference their assets through:
// CustomizationMaterial (swaps materials on a renderer), CustomizationTexture (swaps textures inside a
// renderer's materials, or hides the renderer when it lists none) and CustomizationSceneObject (places
// a copy of an object template under a parent). Configuration assets with public authored fields;
// they are read-only at run time apart from what CustomizationItem allows.
// A holder loads through the engine's resource store on every GetObject call that needs its path and
// caches nothing. Materials are assigned, not copied; textures go into the renderer's own material
// instances. A copy made by Instantiate belongs to the caller, which destroys it when the item is
// taken off.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <type_traits>

#include "runtime/assets/ObjectTemplate.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/core/SceneObject.h"
#include "runtime/engine/Engine.h"
#include "runtime/render/Material.h"
#include "shop/CustomizationItem.h"

namespace KestTemplateNamespace {

// Either a direct reference to an asset or the path of one in the resource store; the path is used
// only while the reference is empty.
struct CustomizationObjectHolder {
    kest::Ref<kest::Object> heldObject;
    std::string resourcesPath;

    // The held asset as a T, or none: the reference when it is one, the T component of a referenced
    // scene object, the scene object of a referenced component, or (with an empty reference) the
    // resource at resourcesPath loaded as a T.
    template <typename T>
    T* GetObject() const {
        kest::Object* held = heldObject.Get();
        if (!held) {
            if (resourcesPath.empty() || !kest::Engine::HasCurrent()) return nullptr;
            if constexpr (std::is_base_of_v<kest::Asset, T>)
                return kest::Engine::Current().Resources().Load<T>(resourcesPath);
            else
                return nullptr;
        }
        if (T* direct = dynamic_cast<T*>(held)) return direct;
        if constexpr (std::is_base_of_v<kest::Component, T>) {
            if (auto* object = dynamic_cast<kest::SceneObject*>(held)) return object->GetComponent<T>();
        }
        if constexpr (std::is_same_v<T, kest::SceneObject>) {
            if (auto* component = dynamic_cast<kest::Component*>(held)) return &component->GetSceneObject();
        }
        return nullptr;
    }
};

class CustomizationMaterial : public CustomizationItem {
public:
    struct MaterialData {
        CustomizationObjectHolder Material;  // holds a material
        int32_t MaterialIndex = 0;           // the renderer's material slot to replace
    };

    std::vector<MaterialData> m_materials;

    const std::vector<MaterialData>& Materials() const { return m_materials; }
    // The material of the first entry (none without entries).
    kest::Material* Material() const;
    bool ApplyTo(kest::Renderer& renderer) override;
    std::string MissingAssetField() const override;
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
    // The texture of the first entry (none without entries).
    kest::Texture* Texture() const;
    bool ApplyTo(kest::Renderer& renderer) override;
    std::string MissingAssetField() const override;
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
    // The held object template.
    kest::ObjectTemplate* Template() const { return m_template.GetObject<kest::ObjectTemplate>(); }
    kest::Transform* Instantiate(kest::Transform& parent) override;
    std::string MissingAssetField() const override;
};

}  // namespace KestTemplateNamespace
