// Material: what a renderer draws a mesh with: a shader name, a main colour, and named properties
// (texture slots, floats, colours) that the shader reads. The paint surface binds its drawing texture
// to a slot by name; shop items swap textures in slots by name and fall back to a second name when the
// first is not a property of the material.
//
// A material's properties are the slots its shader declares (see DeclaredTextureSlots) plus any
// property set on it since. Materials loaded from assets are owned by the resource store and shared by
// every renderer that names them; Clone makes an independent instance (a renderer's own copy, see
// Renderer::GetMaterial). Others keep Ref<Material>.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/core/Object.h"
#include "runtime/render/Texture.h"

namespace kest {

class Material : public Asset {
public:
    explicit Material(std::string shaderName = "Unlit", std::string name = {});

    // An independent copy with the same shader and property values, named "<name> (Instance)".
    // Textures are shared (they are referenced, not copied).
    std::unique_ptr<Material> Clone() const;

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    const std::string& ShaderName() const { return shaderName; }
    // Changing the shader declares its texture slots; existing property values are kept.
    void SetShaderName(std::string value);

    // True when the material has a texture, float or colour property of that name.
    bool HasProperty(std::string_view property) const;

    // Texture slots. GetTexture answers none for an empty or unknown slot; SetTexture declares the
    // slot when the shader did not.
    Ref<Texture> GetTexture(std::string_view slot) const;
    void SetTexture(std::string_view slot, Ref<Texture> texture);
    std::vector<std::string> TextureSlotNames() const;

    float GetFloat(std::string_view property, float defaultValue = 0) const;
    void SetFloat(std::string_view property, float value);
    Color GetColor(std::string_view property, Color defaultValue = Color::White()) const;
    void SetColor(std::string_view property, Color value);

    // The main tint, multiplied with the main texture by the built-in shaders.
    Color color = Color::White();

    // Texture slots a built-in shader declares: "Unlit" and "Standard": _MainTex; "Lit": _BaseMap;
    // "PaintSurface": _DrawingTexture and _MainTexture; "Particles": _MainTex. Unknown shaders declare
    // none (their slots appear when set).
    static std::vector<std::string> DeclaredTextureSlots(std::string_view shaderName);

    const std::map<std::string, Ref<Texture>, std::less<>>& Textures() const { return textures; }
    const std::map<std::string, float, std::less<>>& Floats() const { return floats; }
    const std::map<std::string, Color, std::less<>>& Colors() const { return colors; }

private:
    std::string shaderName;
    std::string name;
    std::map<std::string, Ref<Texture>, std::less<>> textures;
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, Color, std::less<>> colors;
};

}  // namespace kest
