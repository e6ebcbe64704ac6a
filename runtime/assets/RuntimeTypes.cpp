/*
 * Describes the engine's own components, enums and value types to a store's FieldRegistry and adds
 * loaders for resources that are not JSON. Each helper fills one area, and RegisterRuntimeTypes
 * runs them all on the same store; it has to run before the first load, because types named in
 * files are looked up in what is registered by then. The quoted names are the vocabulary of the
 * resource and scene files, tied to C++ members by pointer. Renaming a member therefore leaves the
 * files valid, while changing a quoted name breaks the files that use it.
 */
#include "runtime/assets/RuntimeTypes.h"

#include "runtime/assets/Curve.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/audio/SoundClip.h"
#include "runtime/audio/SoundSource.h"
#include "runtime/anim/Animation.h"
#include "runtime/anim/Animator.h"
#include "runtime/core/Log.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/SoftBody.h"
#include "runtime/render/Camera.h"
#include "runtime/render/LineRenderer.h"
#include "runtime/render/MaterialFile.h"
#include "runtime/render/ParticleEffect.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/TrailRenderer.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/GridLayout.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/ScrollView.h"
#include "runtime/ui/Text.h"

namespace kest {
namespace {

// Field gets a name and a pointer to member and nothing else, so the member's C++ type settles
// which JSON is accepted: changing that type changes the file format too. A member that is not
// listed cannot be set through these registrations.
void RegisterRender(FieldRegistry& r) {
    // Files write enum values as text, each string tied to its enumerator, so the C++ enum can be
    // reordered or renumbered without touching a file. A new enumerator has to be added here as
    // well before a file can name it.
    r.AddEnum<CameraClear>("CameraClear", {{"SolidColor", CameraClear::SolidColor},
                                           {"DepthOnly", CameraClear::DepthOnly},
                                           {"Nothing", CameraClear::Nothing}});
    r.AddEnum<CameraRenderType>("CameraRenderType",
                                {{"Base", CameraRenderType::Base}, {"Overlay", CameraRenderType::Overlay}});
    r.AddEnum<ParticleSpace>("ParticleSpace", {{"Local", ParticleSpace::Local}, {"World", ParticleSpace::World}});
    r.AddEnum<ParticleShape>("ParticleShape", {{"Cone", ParticleShape::Cone}, {"Sphere", ParticleShape::Sphere}});
    // Registered with the render types but meant for rolloffMode of SoundSource in RegisterAudio,
    // which runs later. Dropping RegisterRender would take it away from the sounds too.
    r.AddEnum<RollOff>("RollOff", {{"Logarithmic", RollOff::Logarithmic}, {"Linear", RollOff::Linear}});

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
    r.AddComponentType<MeshFilter>("MeshFilter").Field("mesh", &MeshFilter::mesh);
    // Takes materials but no mesh; the mesh field is on MeshFilter above, whereas
    // SkinnedMeshRenderer below has both. Giving mesh and materials thus takes two component
    // entries here and one there.
    r.AddComponentType<MeshRenderer>("MeshRenderer").Field("sharedMaterials", &MeshRenderer::sharedMaterials);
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
    r.AddComponentType<TrailRenderer>("TrailRenderer")
        .Field("time", &TrailRenderer::time)
        .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .Field("emitting", &TrailRenderer::emitting)
        .Field("startColor", &TrailRenderer::startColor)
        .Field("endColor", &TrailRenderer::endColor)
        .Field("startWidth", &TrailRenderer::startWidth)
        .Field("endWidth", &TrailRenderer::endWidth);
    // simulationSpace and shape take the strings registered above, for example {"type":
    // "ParticleEffect", "fields": {"shape": "Cone", "simulationSpace": "World"}}.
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
        .Field("material", &ParticleEffect::material);
}

void RegisterAudio(FieldRegistry& r) {
    r.AddComponentType<SoundSource>("SoundSource")
        .Field("clip", &SoundSource::clip)
        .Field("volume", &SoundSource::volume)
        .Field("pitch", &SoundSource::pitch)
        .Field("loop", &SoundSource::loop)
        .Field("playOnAwake", &SoundSource::playOnAwake)
        .Field("mute", &SoundSource::mute)
        .Field("spatialBlend", &SoundSource::spatialBlend)
        .Field("rolloffMode", &SoundSource::rolloffMode)
        .Field("minDistance", &SoundSource::minDistance)
        .Field("maxDistance", &SoundSource::maxDistance);
    // There is nothing to set, yet the registration is needed: it is what makes {"type":
    // "AudioListener"} a known entry in a components list.
    r.AddComponentType<AudioListener>("AudioListener");
}

// isTrigger is named under each of the four colliders because each type carries its own full list;
// a field meant for all of them has to be added in four places. MeshCollider lists no center: it
// is described by vertices, uvs and triangles instead.
void RegisterPhysics(FieldRegistry& r) {
    r.AddComponentType<BoxCollider>("BoxCollider")
        .Field("isTrigger", &BoxCollider::isTrigger)
        .Field("center", &BoxCollider::center)
        .Field("size", &BoxCollider::size);
    r.AddComponentType<SphereCollider>("SphereCollider")
        .Field("isTrigger", &SphereCollider::isTrigger)
        .Field("center", &SphereCollider::center)
        .Field("radius", &SphereCollider::radius);
    r.AddComponentType<CapsuleCollider>("CapsuleCollider")
        .Field("isTrigger", &CapsuleCollider::isTrigger)
        .Field("center", &CapsuleCollider::center)
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
    r.AddComponentType<MeshCollider>("MeshCollider")
        .Field("isTrigger", &MeshCollider::isTrigger)
        .Field("vertices", &MeshCollider::vertices)
        .Field("uvs", &MeshCollider::uvs)
        .Field("triangles", &MeshCollider::triangles);
    r.AddComponentType<Rigidbody>("Rigidbody")
        .Field("mass", &Rigidbody::mass)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag);
    r.AddComponentType<SoftBody>("SoftBody")
        .Field("nodeCount", &SoftBody::nodeCount)
        .Field("radii", &SoftBody::radii)
        .Field("totalMass", &SoftBody::totalMass)
        .Field("pressure", &SoftBody::pressure)
        .Field("poseMatching", &SoftBody::poseMatching)
        .Field("damping", &SoftBody::damping)
        .Field("stiffness", &SoftBody::stiffness)
        .Field("friction", &SoftBody::friction)
        .Field("iterations", &SoftBody::iterations);
}

void RegisterUI(FieldRegistry& r) {
    r.AddEnum<CanvasScaleMode>("CanvasScaleMode", {{"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize},
                                                   {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize}});
    r.AddEnum<ImageType>("ImageType",
                         {{"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced}, {"Filled", ImageType::Filled}});
    r.AddEnum<FillMethod>("FillMethod", {{"Horizontal", FillMethod::Horizontal},
                                         {"Vertical", FillMethod::Vertical},
                                         {"Radial360", FillMethod::Radial360}});
    // The nine strings are the full product of Upper, Middle, Lower and Left, Center, Right, with
    // the vertical part first, so "LeftUpper" is not a valid value.
    r.AddEnum<TextAlignment>("TextAlignment", {{"UpperLeft", TextAlignment::UpperLeft},
                                               {"UpperCenter", TextAlignment::UpperCenter},
                                               {"UpperRight", TextAlignment::UpperRight},
                                               {"MiddleLeft", TextAlignment::MiddleLeft},
                                               {"MiddleCenter", TextAlignment::MiddleCenter},
                                               {"MiddleRight", TextAlignment::MiddleRight},
                                               {"LowerLeft", TextAlignment::LowerLeft},
                                               {"LowerCenter", TextAlignment::LowerCenter},
                                               {"LowerRight", TextAlignment::LowerRight}});
    r.AddEnum<TextEffect>("TextEffect",
                          {{"None", TextEffect::None}, {"Outline", TextEffect::Outline}, {"Shadow", TextEffect::Shadow}});
    r.AddEnum<GridConstraint>("GridConstraint", {{"Flexible", GridConstraint::Flexible},
                                                 {"FixedColumnCount", GridConstraint::FixedColumnCount}});
    // A record is a value with named parts, not a component: it serves as the type of a field,
    // here the padding of GridLayout, written as a nested object such as {"left": 8, "right": 8,
    // "top": 4, "bottom": 4}.
    r.AddRecordType<RectPadding>("RectPadding")
        .Field("left", &RectPadding::left)
        .Field("right", &RectPadding::right)
        .Field("top", &RectPadding::top)
        .Field("bottom", &RectPadding::bottom);

    r.AddComponentType<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
    r.AddComponentType<Canvas>("Canvas")
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("overrideSorting", &Canvas::overrideSorting)
        .Field("scaleMode", &Canvas::scaleMode)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("scaleFactor", &Canvas::scaleFactor);
    r.AddComponentType<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    // Registered for its name alone, like AudioListener.
    r.AddComponentType<RectMask>("RectMask");
    r.AddComponentType<EmptyGraphic>("EmptyGraphic").Field("raycastTarget", &EmptyGraphic::raycastTarget);
    // One of the fields is itself called type. It does not clash with the component's own "type"
    // key, because the two sit at different levels: {"type": "Image", "fields": {"type":
    // "Sliced"}} is an Image whose ImageType is Sliced.
    r.AddComponentType<Image>("Image")
        .Field("color", &Image::color)
        .Field("raycastTarget", &Image::raycastTarget)
        .Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("fillCenter", &Image::fillCenter);
    r.AddComponentType<Text>("Text")
        .Field("color", &Text::color)
        .Field("raycastTarget", &Text::raycastTarget)
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("effect", &Text::effect)
        .Field("effectColor", &Text::effectColor)
        .Field("effectDistance", &Text::effectDistance);
    r.AddComponentType<Button>("Button")
        .Field("interactable", &Button::interactable)
        .Field("targetGraphic", &Button::targetGraphic)
        .Field("normalColor", &Button::normalColor)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor);
    r.AddComponentType<ScrollView>("ScrollView")
        .Field("content", &ScrollView::content)
        .Field("viewport", &ScrollView::viewport)
        .Field("vertical", &ScrollView::vertical)
        .Field("horizontal", &ScrollView::horizontal);
    r.AddComponentType<GridLayout>("GridLayout")
        .Field("cellSize", &GridLayout::cellSize)
        .Field("spacing", &GridLayout::spacing)
        .Field("padding", &GridLayout::padding)
        .Field("constraint", &GridLayout::constraint)
        .Field("constraintCount", &GridLayout::constraintCount)
        .Field("fitHeight", &GridLayout::fitHeight);
}

// The two components spell the same choice differently: Animation has the field useUnscaledTime,
// while Animator has updateMode with the value "UnscaledTime".
void RegisterAnimation(FieldRegistry& r) {
    r.AddEnum<AnimatorUpdateMode>("AnimatorUpdateMode", {{"Normal", AnimatorUpdateMode::Normal},
                                                         {"UnscaledTime", AnimatorUpdateMode::UnscaledTime}});
    r.AddComponentType<Animation>("Animation")
        .Field("clips", &Animation::clips)
        .Field("clip", &Animation::clip)
        .Field("playAutomatically", &Animation::playAutomatically)
        .Field("useUnscaledTime", &Animation::useUnscaledTime);
    r.AddComponentType<Animator>("Animator")
        .Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed)
        .Field("updateMode", &Animator::updateMode);
}

// A curve has a JSON form of its own, not a list of fields, so it gets a decoder function. The
// decoder either writes `out` and answers true, or reports through ctx.Fail and answers false with
// `out` untouched. The report matters as much as the answer: ResourceStore::Read checks
// ctx.Failed(), so one bad curve rejects the whole asset that holds it.
void RegisterCurves(FieldRegistry& r) {
    r.RegisterValueType<Curve>("Curve", [](const nlohmann::json& j, Curve& out, DecodeContext& ctx) {
        // FromJson does not get the context, so the JSON path is passed to it and its error comes
        // back as text.
        CurveJsonResult result = Curve::FromJson(j, ctx.Path());
        if (!result.Ok()) {
            ctx.Fail(result.error);
            return false;
        }
        out = std::move(result.curve);
        return true;
    });
}

// Loaders receive the normalized name with its prefix still on, so the prefix doubles as the
// folder below AssetFolder(): with resources in assets/resources, "textures/ui/star" becomes
// assets/textures/ui/star.png. The slash at the end of each prefix keeps a name like
// "texturesets/x" from matching. LoadAsset asks a loader only when no JSON file has the name, so a
// textures/ui/star.json in the resource folder would take the place of the PNG.
void AddFileLoaders(ResourceStore& store) {
    store.AddLoader("textures/", [](ResourceStore& s, const std::string& name) -> std::unique_ptr<Asset> {
        const auto file = s.AssetFolder() / (name + ".png");
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) return nullptr;  // missing: the caller reports it
        return Texture::LoadFromFile(file);
    });
    store.AddLoader("sprites/", [](ResourceStore& s, const std::string& name) -> std::unique_ptr<Asset> {
        // A sprite has no image file of its own; it is made from the texture of the same name.
        // "sprites/ui/star" loses its first 8 characters and becomes "textures/ui/star".
        const std::string textureName = "textures/" + name.substr(std::string("sprites/").size());
        // Goes back through the store, so the texture is kept under its own name and the same
        // object is answered to whoever loads it directly. If that name holds an asset of another
        // type, Load answers nullptr and no sprite is made.
        Texture* texture = s.Load<Texture>(textureName);
        if (!texture) return nullptr;
        return std::make_unique<Sprite>(*texture);
    });
    // "sounds/jump" reads sounds/jump.wav below the asset folder. A missing file is not logged
    // here, so whoever needs the sound has to check for nullptr.
    store.AddLoader("sounds/", [](ResourceStore& s, const std::string& name) -> std::unique_ptr<Asset> {
        const auto file = s.AssetFolder() / (name + ".wav");
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) return nullptr;
        return SoundClip::LoadFromFile(file);
    });
    // LoadMaterialFile can be called with the loader's arguments as it is, so it is registered
    // directly, without a lambda.
    store.AddLoader("materials/", &LoadMaterialFile);
}

}  // namespace

// The helpers above sit in the unnamed namespace and cannot be called from other files, so a new
// one takes effect only once it is called here.
void RegisterRuntimeTypes(ResourceStore& store) {
    // This has to be a reference: a copy would be filled and thrown away while the store's own
    // registry stayed without these types.
    FieldRegistry& r = store.Registry();
    RegisterRender(r);
    RegisterAudio(r);
    RegisterPhysics(r);
    RegisterUI(r);
    RegisterAnimation(r);
    RegisterCurves(r);
    AddFileLoaders(store);
}

}  // namespace kest
