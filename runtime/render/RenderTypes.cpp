#include "runtime/render/RenderTypes.h"

#include <filesystem>

#include "runtime/assets/ResourceStore.h"
#include "runtime/render/Camera.h"
#include "runtime/render/LineRenderer.h"
#include "runtime/render/MaterialFile.h"
#include "runtime/render/ParticleEffect.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/Texture.h"
#include "runtime/render/TrailRenderer.h"

namespace kest {
namespace {

// The quoted names are separate from the C++ identifiers: renaming a member here leaves its
// registered name alone, while changing a string changes the name that lookups must use.
void RegisterRender(FieldRegistry& r) {
    r.AddEnum<CameraClear>("CameraClear", {{"SolidColor", CameraClear::SolidColor},
                                           {"DepthOnly", CameraClear::DepthOnly},
                                           {"Nothing", CameraClear::Nothing}});
    r.AddEnum<CameraRenderType>("CameraRenderType",
                                {{"Base", CameraRenderType::Base}, {"Overlay", CameraRenderType::Overlay}});
    r.AddEnum<ParticleSpace>("ParticleSpace", {{"Local", ParticleSpace::Local}, {"World", ParticleSpace::World}});
    r.AddEnum<ParticleShape>("ParticleShape", {{"Cone", ParticleShape::Cone}, {"Sphere", ParticleShape::Sphere}});

    r.AddComponentType<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("renderType", &Camera::renderType)
        .Field("depth", &Camera::depth)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("viewportRect", &Camera::viewportRect);
    // Only the `mesh` reference is registered. A mesh handed over through SetOwnedMesh is held in
    // a private member that has no registered name.
    r.AddComponentType<MeshFilter>("MeshFilter").Field("mesh", &MeshFilter::mesh);
    r.AddComponentType<MeshRenderer>("MeshRenderer").Field("sharedMaterials", &MeshRenderer::sharedMaterials);
    // The blend-shape weights are private and not registered, so they are set through
    // SetBlendShapeWeight only.
    r.AddComponentType<SkinnedMeshRenderer>("SkinnedMeshRenderer")
        .Field("sharedMaterials", &SkinnedMeshRenderer::sharedMaterials)
        .Field("sharedMesh", &SkinnedMeshRenderer::sharedMesh);
    r.AddComponentType<LineRenderer>("LineRenderer")
        .Field("positions", &LineRenderer::positions)
        .Field("startColor", &LineRenderer::startColor)
        .Field("endColor", &LineRenderer::endColor)
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("loop", &LineRenderer::loop);
    // These are the settings only; the recorded points are run-time state and stay out of the
    // registry.
    r.AddComponentType<TrailRenderer>("TrailRenderer")
        .Field("time", &TrailRenderer::time)
        .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .Field("emitting", &TrailRenderer::emitting)
        .Field("startColor", &TrailRenderer::startColor)
        .Field("endColor", &TrailRenderer::endColor)
        .Field("startWidth", &TrailRenderer::startWidth)
        .Field("endWidth", &TrailRenderer::endWidth);
    r.AddComponentType<ParticleEffect>("ParticleEffect")
        .Field("startColor", &ParticleEffect::startColor)
        .Field("startLifetime", &ParticleEffect::startLifetime)
        .Field("startSpeed", &ParticleEffect::startSpeed)
        .Field("startSize", &ParticleEffect::startSize)
        .Field("emissionRate", &ParticleEffect::emissionRate)
        .Field("maxParticles", &ParticleEffect::maxParticles)
        .Field("looping", &ParticleEffect::looping)
        .Field("duration", &ParticleEffect::duration)
        .Field("gravityModifier", &ParticleEffect::gravityModifier)
        .Field("playOnAwake", &ParticleEffect::playOnAwake)
        .Field("useUnscaledTime", &ParticleEffect::useUnscaledTime)
        .Field("simulationSpace", &ParticleEffect::simulationSpace)
        .Field("shape", &ParticleEffect::shape)
        .Field("shapeAngle", &ParticleEffect::shapeAngle)
        .Field("shapeRadius", &ParticleEffect::shapeRadius)
        .Field("material", &ParticleEffect::material)
        .Method("Play", &ParticleEffect::Play);
}

void AddFileLoaders(ResourceStore& store) {
    store.AddLoader("textures/", [](ResourceStore& s, const std::string& name) -> std::unique_ptr<Asset> {
        const auto file = s.AssetFile(name + ".png");
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) return nullptr;  // missing: the caller reports it
        // Nothing drawn: a texture is decoded only if something reads its pixels.
        return RenderSystem::NothingDrawn() ? Texture::LoadFromFileLazily(file) : Texture::LoadFromFile(file);
    });
    store.AddLoader("sprites/", [](ResourceStore& s, const std::string& name) -> std::unique_ptr<Asset> {
        const std::string textureName = "textures/" + name.substr(std::string("sprites/").size());
        Texture* texture = s.Load<Texture>(textureName);
        if (!texture) return nullptr;
        return std::make_unique<Sprite>(*texture);
    });
    store.AddLoader("materials/", &LoadMaterialFile);
}

}  // namespace

void RegisterRenderTypes(ResourceStore& store) {
    RegisterRender(store.Registry());
    AddFileLoaders(store);
}

}  // namespace kest
