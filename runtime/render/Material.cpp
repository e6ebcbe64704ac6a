/*
 * Stores a material's named properties in one map per kind, where the presence of a key is what
 * declares a property. The constructor and SetShaderName add the shader's texture slots with empty
 * references, and the setters add whatever else is named. Nothing here removes a key, so the set
 * of properties only grows.
 */
#include "runtime/render/Material.h"

namespace kest {

Material::Material(std::string shader, std::string n) : shaderName(std::move(shader)), name(std::move(n)) {
    // Reads the member, because the parameter has already been moved from.
    for (auto& slot : DeclaredTextureSlots(shaderName)) textures.emplace(std::move(slot), Ref<Texture>{});
}

std::vector<std::string> Material::DeclaredTextureSlots(std::string_view shader) {
    if (shader == "Unlit" || shader == "Standard" || shader == "Particles") return {"_MainTex"};
    if (shader == "Lit") return {"_BaseMap"};
    if (shader == "PaintSurface") return {"_DrawingTexture", "_MainTexture"};
    return {};
}

std::unique_ptr<Material> Material::Clone() const {
    auto copy = std::make_unique<Material>(shaderName, name + " (Instance)");
    copy->color = color;
    // Replaces the slots the constructor declared, so slots set by hand or left from an earlier
    // shader carry over too.
    copy->textures = textures;
    copy->floats = floats;
    copy->colors = colors;
    return copy;
}

void Material::SetShaderName(std::string value) {
    shaderName = std::move(value);
    // try_emplace leaves a slot that exists alone, so its texture survives. Going from "Unlit" to
    // "Lit" adds _BaseMap and keeps _MainTex.
    for (auto& slot : DeclaredTextureSlots(shaderName)) textures.try_emplace(std::move(slot));
}

bool Material::HasProperty(std::string_view property) const {
    // A declared slot counts even while its texture is empty. The main `color` member is not
    // looked at.
    return textures.contains(property) || floats.contains(property) || colors.contains(property);
}

Ref<Texture> Material::GetTexture(std::string_view slot) const {
    auto it = textures.find(slot);
    return it == textures.end() ? Ref<Texture>{} : it->second;
}

void Material::SetTexture(std::string_view slot, Ref<Texture> texture) {
    auto it = textures.find(slot);
    if (it == textures.end())
        textures.emplace(std::string(slot), texture);
    else
        it->second = texture;
}

std::vector<std::string> Material::TextureSlotNames() const {
    std::vector<std::string> out;
    for (const auto& [slot, texture] : textures) out.push_back(slot);
    return out;
}

float Material::GetFloat(std::string_view property, float defaultValue) const {
    auto it = floats.find(property);
    // The default is returned without being stored, so reading never declares a property.
    return it == floats.end() ? defaultValue : it->second;
}

void Material::SetFloat(std::string_view property, float value) {
    floats.insert_or_assign(std::string(property), value);
}

Color Material::GetColor(std::string_view property, Color defaultValue) const {
    auto it = colors.find(property);
    return it == colors.end() ? defaultValue : it->second;
}

void Material::SetColor(std::string_view property, Color value) {
    colors.insert_or_assign(std::string(property), value);
}

}  // namespace kest
