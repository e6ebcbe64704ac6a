#include "games/paint/ThrowerLook.h"

#include <algorithm>
#include <vector>

#include "games/paint/BlobCharacter.h"
#include "games/paint/LandingShake.h"
#include "games/paint/LookSeed.h"
#include "games/paint/PaintArea.h"
#include "games/paint/Painter.h"
#include "games/paint/Thrower.h"
#include "root/KestTemplate.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/audio/SoundClip.h"
#include "runtime/audio/SoundSource.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/engine/Engine.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Material.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/ParticleEffect.h"
#include "runtime/render/Renderer.h"
#include "services/AudioModule.h"

namespace {
constexpr float kShadowLift = 0.01f;  // above the floor, so the floor never hides it
constexpr float kRestHeight = 0.45f;  // a resting blob's centre above the floor
constexpr uint64_t kSplashSeedSalt = 0x5f1a54ull;
constexpr uint64_t kSplatSeedSalt = 0x5b1a7ull;
constexpr float kSplatLift = 0.015f;  // above the floor and the blob's shadow

// A resource of the running engine, or none outside one (plain runtimes in tests).
template <typename T>
T* LoadResource(const char* name) {
    return kest::Engine::HasCurrent() ? kest::Engine::Current().Resources().Load<T>(name) : nullptr;
}

// Where the painter's last downward ray met the paintable floor, if it did.
const kest::RaycastHit* FloorHit(const Painter* painter) {
    if (!painter || painter->hits.empty()) return nullptr;
    const kest::RaycastHit& hit = painter->hits.front();
    return hit.layer == PaintArea::PAINT_LAYER ? &hit : nullptr;
}
}  // namespace

ThrowerLook& ThrowerLook::Ensure(Thrower& thrower) {
    if (ThrowerLook* look = thrower.GetComponent<ThrowerLook>()) return *look;
    return thrower.GetSceneObject().AddComponent<ThrowerLook>();
}

kest::SceneObject* ThrowerLook::Shadow() const {
    return shadow.Get();
}
kest::ParticleEffect* ThrowerLook::Splash() const {
    return splash.Get();
}
kest::SceneObject* ThrowerLook::Splat() const {
    return splat.Get();
}

void ThrowerLook::Awake() {
    kest::Runtime& runtime = kest::Runtime::Current();
    MakeShadow(runtime);

    kest::SceneObject& splashObject = runtime.CreateObject("Splash", &GetTransform());
    kest::ParticleEffect& effect = splashObject.AddComponent<kest::ParticleEffect>();
    effect.playOnAwake = false;
    effect.Stop(true);
    effect.emissionRate = 0;
    effect.looping = false;
    effect.startLifetime = {0.35f, 0.6f};
    effect.startSpeed = {2.0f, 3.5f};
    effect.startSize = {0.12f, 0.24f};
    effect.gravityModifier = 1.2f;
    effect.simulationSpace = kest::ParticleSpace::World;
    effect.shape = kest::ParticleShape::Cone;
    effect.shapeAngle = 70;
    effect.shapeRadius = 0.5f;  // from the rim of the blob, not hidden under it
    effect.maxParticles = 2 * SPLASH_PARTICLES;
    kest::Material* dot = LoadResource<kest::Material>("materials/blob-splash");
    effect.material = kest::Ref<kest::Material>(dot);
    // The blob's own trail of droplets gets the same round dot when its template gives it none.
    for (kest::ParticleEffect* p : GetSceneObject().GetComponents<kest::ParticleEffect>())
        if (!p->material) p->material = kest::Ref<kest::Material>(dot);
    // Its own stream: a landing must not move the draws the computer's throws are made from.
    effect.UseOwnRandom(LookSeed(GetSceneObject(), runtime.random.SeedValue()) ^ kSplashSeedSalt);
    splash = kest::Ref<kest::ParticleEffect>(&effect);

    MakeSplat(runtime);
    splatRandom.Seed(LookSeed(GetSceneObject(), runtime.random.SeedValue()) ^ kSplatSeedSalt);
    if (!GetComponent<BlobCharacter>()) GetSceneObject().AddComponent<BlobCharacter>();

    // The blob's own voice: a plain 2D source, so its sounds take nothing from the module's pool.
    kest::SoundSource& source = GetSceneObject().AddComponent<kest::SoundSource>();
    source.playOnAwake = false;
    source.spatialBlend = 0;
    voice = kest::Ref<kest::SoundSource>(&source);
}

void ThrowerLook::SetColor(kest::Color c) {
    sideColor = c;
    colored = true;
    TintBody();
    if (kest::ParticleEffect* effect = splash.Get()) effect->startColor = c;
    if (auto* character = GetComponent<BlobCharacter>()) character->SetColor(c);
}

void ThrowerLook::ReapplyTint() {
    if (colored) TintBody();
}

void ThrowerLook::TintBody() {
    if (auto* body = GetComponent<kest::MeshRenderer>())
        if (kest::Material* m = body->GetMaterial()) {
            kest::Color tinted = kest::LerpUnclamped(kest::Color::White(), sideColor, BODY_TINT);
            tinted.a = 1;
            m->color = tinted;
        }
}

// Without its material a shadow would draw as the renderer's magenta placeholder: none is made then.
void ThrowerLook::MakeShadow(kest::Runtime& runtime) {
    kest::Material* material = LoadResource<kest::Material>("materials/blob-shadow");
    if (!material) {
        if (kest::Engine::HasCurrent())
            kest::Log::Warning(kest::Str("Thrower '", GetSceneObject().Name(),
                                         "': no material 'materials/blob-shadow'; the blob has no shadow"));
        return;
    }
    kest::SceneObject& shadowObject = runtime.CreateObject("Shadow", &GetTransform());
    shadowObject.AddComponent<kest::MeshFilter>().SetOwnedMesh(
        kest::Mesh::CreatePlane(SHADOW_SIZE, SHADOW_SIZE));
    shadowObject.AddComponent<kest::MeshRenderer>().SetSharedMaterial(material);
    shadowObject.SetActive(false);  // until the floor below is known
    shadow = kest::Ref<kest::SceneObject>(&shadowObject);
}

// Without its material (logged by the resource store's user, here) a hard landing shows no splat.
void ThrowerLook::MakeSplat(kest::Runtime& runtime) {
    kest::Material* material = LoadResource<kest::Material>("materials/blob-splat");
    if (!material) return;
    kest::SceneObject& o = runtime.CreateObject("Splat", &GetTransform());
    o.AddComponent<kest::MeshFilter>().SetOwnedMesh(kest::Mesh::CreatePlane(SPLAT_SIZE, SPLAT_SIZE));
    o.AddComponent<kest::MeshRenderer>().SetSharedMaterial(material);
    o.SetActive(false);
    splat = kest::Ref<kest::SceneObject>(&o);
}

// The splat springs open in its first tenth, holds, then fades; it stays where it landed while the
// blob moves on.
void ThrowerLook::UpdateSplat(float dt) {
    kest::SceneObject* s = splat.Get();
    if (!s || splatAge < 0) return;
    splatAge += dt;
    if (splatAge >= SPLAT_TIME) {
        splatAge = -1;
        s->SetActive(false);
        return;
    }
    const float t = splatAge / SPLAT_TIME;
    const float open = std::min(t / 0.1f, 1.0f);
    const float scale = 0.5f + 0.5f * (1 - (1 - open) * (1 - open));
    kest::Transform& tr = s->GetTransform();
    tr.SetPosition(splatAt);
    tr.SetLocalScale(kest::Vec3(scale));
    if (auto* r = s->GetComponent<kest::MeshRenderer>())
        if (kest::Material* m = r->GetMaterial()) {
            m->color = sideColor;
            m->color.a = 0.95f * (t < 0.5f ? 1.0f : 1.0f - (t - 0.5f) / 0.5f);
        }
}

bool ThrowerLook::Computer() const {
    const Thrower* thrower = GetComponent<Thrower>();
    return thrower && thrower->IsComputer();
}

void ThrowerLook::PlaySound(const char* clip) const {
    KestTemplateNamespace::AudioModule* audio = KestTemplate::Audio.Get();
    kest::SoundSource* source = voice.Get();
    if (!audio || !source) return;
    const bool computer = Computer();
    audio->PlayOn(*source, LoadResource<kest::SoundClip>(clip), computer ? COMPUTER_VOLUME : 1.0f,
                  computer ? 0.9f : 1.0f);
}

void ThrowerLook::Thrown() {
    PlaySound("sounds/throw");
    awaitingLanding = true;
    sliding = false;
    peakSpeed = 0;
    sampleStart = GetTransform().Position();
    sampleTime = 0;
}

void ThrowerLook::Fell() {
    if (fell) return;
    fell = true;
    PlaySound("sounds/fall");
}

void ThrowerLook::Land(kest::Vec3 floorPoint) {
    ++landings;
    if (kest::ParticleEffect* effect = splash.Get()) {
        effect->GetTransform().SetPosition(floorPoint + kest::Vec3(0, 0.05f, 0));
        effect->Emit(SPLASH_PARTICLES);
    }
    PlaySound("sounds/land");
    if (auto* character = GetComponent<BlobCharacter>()) character->Land(peakSpeed);
    if (peakSpeed < STRONG_LANDING_SPEED) return;
    ++strongLandings;
    if (kest::SceneObject* s = splat.Get()) {
        splatAt = floorPoint + kest::Vec3(0, kSplatLift, 0);
        splatAge = 0;
        s->SetActive(true);
        s->GetTransform().SetRotation(kest::QuatFromEulerDegrees({0, splatRandom.Range(0.0f, 360.0f), 0}));
        UpdateSplat(0);
    }
    if (!Computer())
        if (LandingShake* shake = LandingShake::On(kest::Camera::Main()))
            shake->Kick(peakSpeed * SHAKE_PER_SPEED);
}

void ThrowerLook::LateUpdate() {
    const kest::Vec3 at = GetTransform().Position();
    const float dt = kest::Runtime::Current().time.deltaTime;

    const Thrower* thrower = GetComponent<Thrower>();
    const kest::RaycastHit* floor = FloorHit(thrower ? thrower->mPainter.Get() : nullptr);
    if (kest::SceneObject* s = shadow.Get()) {
        if (s->ActiveSelf() != (floor != nullptr)) s->SetActive(floor != nullptr);
        if (floor) {
            // Smaller as the blob rises, so a hop reads as height.
            const float height = std::max(at.y - floor->point.y - kRestHeight, 0.0f);
            const float scale = std::clamp(1.0f - height * 0.5f, 0.5f, 1.0f);
            kest::Transform& t = s->GetTransform();
            t.SetPosition({at.x, floor->point.y + kShadowLift, at.z});
            t.SetRotation(kest::Quat(1, 0, 0, 0));
            t.SetLocalScale(kest::Vec3(scale));
        }
    }

    UpdateSplat(std::max(dt, 0.0f));
    if (!awaitingLanding || dt <= 0) return;
    // The blob's object moves only on frames with a physics step, so the speed is measured over a
    // window of several frames, never from one frame's move.
    sampleTime += dt;
    if (sampleTime < SPEED_WINDOW) return;
    const kest::Vec3 moved = at - sampleStart;
    const float speed = glm::length(kest::Vec2(moved.x, moved.z)) / sampleTime;
    sampleStart = at;
    sampleTime = 0;
    if (speed > MOVING_SPEED) sliding = true;
    peakSpeed = std::max(peakSpeed, speed);
    // A rolling blob may take seconds to stop; the landing is where its rush is spent.
    const float settled = std::max(SETTLED_SPEED, SETTLED_SHARE * peakSpeed);
    if (sliding && speed < settled && floor) {
        awaitingLanding = false;
        Land(floor->point);
    }
}

void ThrowerLook::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<ThrowerLook>("ThrowerLook");
}
