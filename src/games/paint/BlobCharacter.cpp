#include "games/paint/BlobCharacter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "games/paint/InputController.h"
#include "games/paint/LookSeed.h"
#include "games/paint/SoftBodySkin.h"
#include "games/paint/Thrower.h"
#include "kit/effects/CharacterEffects.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/engine/Engine.h"
#include "runtime/input/Input.h"
#include "runtime/physics/SoftBody.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Material.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/ParticleEffect.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/Texture.h"
#include "runtime/render/TrailRenderer.h"

namespace {
constexpr uint64_t kBlinkSeedSalt = 0xb1151ull;
constexpr uint64_t kConfettiSeedSalt = 0xc0ff37ull;
constexpr float kWhiteU = 0.25f, kDarkU = 0.75f;  // the eye texture's two texels
constexpr float kRestRadius = 0.4f;               // the blob's surface from its centre, at rest
constexpr float kTrailSpeed = 1.5f;               // floor speed above which the trail is laid
constexpr float kLookSpeed = 0.6f;                // floor speed above which the eyes follow the heading
constexpr float kSquashPerSpeed = 0.07f, kMaxSquash = 0.35f;
constexpr float kFaceLift = 0.5f;  // the face's axis climbs this much per unit toward the camera (27 degrees)

// A flat disc facing +Z, as a fan; `pupil` marks its vertices for the look shapes.
void Disc(kest::Mesh& m, std::vector<bool>& pupil, kest::Vec3 centre, float radius, float u, bool isPupil) {
    constexpr int kSegments = 18;
    const auto first = static_cast<uint32_t>(m.positions.size());
    m.positions.push_back(centre);
    for (int i = 0; i < kSegments; ++i) {
        const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kSegments;
        m.positions.push_back(centre + kest::Vec3(std::cos(a) * radius, std::sin(a) * radius, 0));
    }
    for (int i = 0; i <= kSegments; ++i) {
        m.normals.emplace_back(0, 0, 1);
        m.uvs.emplace_back(u, 0.5f);
        pupil.push_back(isPupil);
    }
    for (uint32_t i = 0; i < kSegments; ++i)
        m.indices.insert(m.indices.end(), {first, first + 1 + i, first + 1 + (i + 1) % kSegments});
}

kest::Color Lighten(kest::Color c, float k) {
    return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}
}  // namespace

std::unique_ptr<kest::Mesh> BlobCharacter::BuildEyes() {
    auto mesh = std::make_unique<kest::Mesh>("BlobEyes");
    std::vector<bool> pupil;
    std::vector<float> eyeY;
    const float r = EYE_RADIUS;
    for (float side : {-1.0f, 1.0f}) {
        const kest::Vec3 c(side * EYE_SPACING, 0.02f, 0);
        const size_t before = mesh->positions.size();
        Disc(*mesh, pupil, c, r * 1.2f, kDarkU, false);                                     // outline
        Disc(*mesh, pupil, c + kest::Vec3(0, 0, 0.006f), r, kWhiteU, false);                // white
        Disc(*mesh, pupil, c + kest::Vec3(0, -0.1f * r, 0.012f), r * 0.52f, kDarkU, true);  // pupil
        Disc(*mesh, pupil, c + kest::Vec3(0.17f * r, 0.12f * r, 0.018f), r * 0.17f, kWhiteU, true);  // glint
        eyeY.resize(mesh->positions.size(), 0);
        for (size_t i = before; i < mesh->positions.size(); ++i) eyeY[i] = c.y;
    }
    const size_t n = mesh->positions.size();
    const char* names[] = {"Blink", "LookRight", "LookLeft", "LookUp", "LookDown"};
    const kest::Vec3 moves[] = {
        {0, 0, 0}, {PUPIL_TRAVEL, 0, 0}, {-PUPIL_TRAVEL, 0, 0}, {0, PUPIL_TRAVEL, 0}, {0, -PUPIL_TRAVEL, 0}};
    for (int s = 0; s < 5; ++s) {
        kest::BlendShape shape{names[s], std::vector<kest::Vec3>(n, kest::Vec3(0))};
        for (size_t i = 0; i < n; ++i) {
            if (s == BLINK)
                shape.deltaPositions[i].y = (eyeY[i] - mesh->positions[i].y) * 0.88f;  // down to a line
            else if (pupil[i])
                shape.deltaPositions[i] = moves[s];
        }
        mesh->blendShapes.push_back(std::move(shape));
    }
    return mesh;
}

kest::SceneObject* BlobCharacter::Face() const {
    return face.Get();
}
kest::SkinnedMeshRenderer* BlobCharacter::Eyes() const {
    return eyes.Get();
}
kest::TrailRenderer* BlobCharacter::Trail() const {
    return trail.Get();
}
kest::ParticleEffect* BlobCharacter::Confetti() const {
    return confetti.Get();
}

void BlobCharacter::Awake() {
    KestBehaviour::Awake();
    body = kest::Ref<kest::SoftBody>(GetComponentInParent<kest::SoftBody>());
    const uint64_t seed = LookSeed(GetSceneObject(), kest::Runtime::Current().random.SeedValue());
    MakeFace(seed ^ kBlinkSeedSalt);
    MakeTrail();
    MakeConfetti(seed ^ kConfettiSeedSalt);
}

void BlobCharacter::MakeFace(uint64_t seed) {
    eyeMesh = BuildEyes();
    eyeTexture = std::make_unique<kest::Texture>(2, 1, "BlobEyes");
    eyeTexture->SetPixel(0, 0, {0.98f, 0.98f, 1, 1});
    eyeTexture->SetPixel(1, 0, {0.08f, 0.08f, 0.13f, 1});
    eyeTexture->Apply();
    eyeMaterial = std::make_unique<kest::Material>("Unlit", "BlobEyes");
    eyeMaterial->SetTexture("_MainTex", eyeTexture.get());

    kest::SceneObject& o = kest::Runtime::Current().CreateObject("Face", &GetTransform());
    auto& renderer = o.AddComponent<kest::SkinnedMeshRenderer>();
    renderer.sharedMesh = kest::Ref<kest::Mesh>(eyeMesh.get());
    renderer.SetSharedMaterial(eyeMaterial.get());
    face = kest::Ref<kest::SceneObject>(&o);
    eyes = kest::Ref<kest::SkinnedMeshRenderer>(&renderer);
    // The blink tweens through the engine's tweening service; plain runtimes (tests) have none.
    if (kest::Engine::HasCurrent()) {
        auto& blink = o.AddComponent<EyeBlink>();
        blink.eye = eyes;
        blink.BlendShapeIndex = BLINK;
        blink.UseOwnRandom(seed);
    }
}

void BlobCharacter::MakeTrail() {
    kest::SceneObject& o = kest::Runtime::Current().CreateObject("Trail", &GetTransform());
    auto& t = o.AddComponent<kest::TrailRenderer>();
    t.time = 0.3f;
    t.minVertexDistance = 0.08f;
    t.startWidth = 0.5f;
    t.endWidth = 0.1f;
    t.emitting = false;
    trail = kest::Ref<kest::TrailRenderer>(&t);
}

void BlobCharacter::MakeConfetti(uint64_t seed) {
    kest::SceneObject& o = kest::Runtime::Current().CreateObject("Confetti", &GetTransform());
    auto& p = o.AddComponent<kest::ParticleEffect>();
    p.playOnAwake = false;
    p.Stop(true);
    p.emissionRate = 0;
    p.looping = false;
    p.startLifetime = {0.8f, 1.3f};
    p.startSpeed = {3.5f, 6.0f};
    p.startSize = {0.1f, 0.2f};
    p.gravityModifier = 0.9f;
    p.simulationSpace = kest::ParticleSpace::World;
    p.shape = kest::ParticleShape::Cone;
    p.shapeAngle = 35;
    p.shapeRadius = 0.2f;
    p.maxParticles = 2 * CONFETTI;
    p.UseOwnRandom(seed);
    confetti = kest::Ref<kest::ParticleEffect>(&p);
}

void BlobCharacter::SetColor(kest::Color c) {
    sideColor = c;
    if (kest::TrailRenderer* t = trail.Get()) {
        t->startColor = Lighten(c, 0.25f);
        t->startColor.a = 0.55f;
        t->endColor = t->startColor;
        t->endColor.a = 0;
    }
    if (kest::ParticleEffect* p = confetti.Get()) p->startColor = Lighten(c, 0.15f);
}

void BlobCharacter::Land(float speed) {
    // A kick of the wobble: flatter at once, then a few damped swings back through round.
    squashSpeed += std::min(speed * kSquashPerSpeed, kMaxSquash) * 14.0f;
}

void BlobCharacter::OnLevelFinished(bool success) {
    const Thrower* thrower = GetComponent<Thrower>();
    const bool computer = thrower && thrower->IsComputer();
    if (success == computer) return;  // only the winner's blob celebrates
    celebrating = true;
    hopTimer = 0;
    if (kest::ParticleEffect* p = confetti.Get()) {
        p->GetTransform().SetPosition(GetTransform().Position());
        p->GetTransform().SetRotation(kest::Quat(1, 0, 0, 0));
        p->Emit(CONFETTI);
    }
}

kest::Vec3 BlobCharacter::Heading(kest::Vec3 velocity) const {
    const Thrower* thrower = GetComponent<Thrower>();
    // The player's blob looks where the pull would throw it while the finger is down.
    if (thrower && !thrower->IsComputer() && thrower->move && kest::Input::Current().PointerHeld())
        if (const InputController* input = InputController::instance.Get()) {
            const kest::Vec3 aim(input->input.x, 0, input->input.y);
            if (glm::length(aim) > 0.1f) return glm::normalize(aim);
        }
    const kest::Vec3 flat(velocity.x, 0, velocity.z);
    const float speed = glm::length(flat);
    return speed > kLookSpeed ? flat / speed : kest::Vec3(0);
}

void BlobCharacter::Update() {
    const float dt = kest::Runtime::Current().time.deltaTime;
    if (dt <= 0) return;
    if (celebrating) {
        hopTimer -= dt;
        if (hopTimer <= 0) {
            hopTimer = HOP_INTERVAL;
            squashSpeed += 4.5f;
        }
    }
    // A damped spring: the squash swings back through round a few times and settles.
    const float accel = -90.0f * squash - 9.0f * squashSpeed;
    squashSpeed += accel * dt;
    squash = std::clamp(squash + squashSpeed * dt, -kMaxSquash, kMaxSquash);

    auto* skin = GetComponent<SoftBodySkin>();
    const kest::SoftBody* soft = body.Get();
    if (!skin || !soft || kest::RenderSystem::NothingDrawn()) return;  // the stretch is only drawn
    const kest::Vec3 v = soft->Velocity();
    const kest::Vec3 flat(v.x, 0, v.z);
    const float speed = glm::length(flat);
    const float stretch = std::min(speed * STRETCH_PER_SPEED, MAX_STRETCH);
    if (std::abs(squash) > stretch * 0.5f || speed < 1e-3f) {
        skin->stretchAxis = {0, 1, 0};
        skin->stretch = 1 - squash;
    } else {
        skin->stretchAxis = flat / speed;
        skin->stretch = 1 + stretch;
    }
}

void BlobCharacter::PlaceFace(kest::Vec3 centre, kest::Vec3 heading, float dt) {
    kest::SceneObject* f = face.Get();
    if (!f) return;
    const kest::Camera* cam = kest::Camera::Main();
    const kest::Vec3 toCamera =
        cam ? glm::normalize(cam->GetTransform().Position() - centre) : kest::Vec3(0, 0.6f, -0.8f);
    // Toward the camera but lower on the body than the camera's steep view (so a hat on top leaves the
    // eyes free), turned partly toward the heading so the face reads where the blob goes.
    kest::Vec3 flat(toCamera.x, 0, toCamera.z);
    flat = glm::length(flat) > 1e-4f ? glm::normalize(flat) : kest::Vec3(0, 0, -1);
    kest::Vec3 wanted = glm::normalize(flat + kest::Vec3(0, kFaceLift, 0) + heading * 0.55f);
    const float k = 1 - std::exp(-10.0f * dt);
    faceAxis = glm::normalize(faceAxis + (wanted - faceAxis) * k);
    look += (heading - look) * k;

    // Out to the drawn surface along the face's axis (the squash moves it with the body).
    float reach = kRestRadius;
    if (kest::SoftBody* soft = body.Get(); soft && soft->IsBuilt()) {
        reach = 0;
        for (const kest::Vec3& p : soft->SurfaceMesh().positions)
            reach = std::max(reach, glm::dot(p - centre, faceAxis));
    }
    kest::Transform& t = f->GetTransform();
    t.SetPosition(centre + faceAxis * (reach * 0.97f + 0.01f));
    t.LookAlong(faceAxis);
    const float squashed = std::clamp(1 - squash * 0.6f, 0.7f, 1.3f);
    t.SetLocalScale(kest::Vec3(1 / std::sqrt(squashed), squashed, 1));

    if (kest::SkinnedMeshRenderer* e = eyes.Get()) {
        const kest::Vec3 right = t.Rotation() * kest::Vec3(1, 0, 0), up = t.Rotation() * kest::Vec3(0, 1, 0);
        const float x = glm::dot(look, right), y = glm::dot(look, up);
        e->SetBlendShapeWeight(LOOK_RIGHT, std::clamp(x, 0.0f, 1.0f) * 100);
        e->SetBlendShapeWeight(LOOK_LEFT, std::clamp(-x, 0.0f, 1.0f) * 100);
        e->SetBlendShapeWeight(LOOK_UP, std::clamp(y, 0.0f, 1.0f) * 100);
        e->SetBlendShapeWeight(LOOK_DOWN, std::clamp(-y, 0.0f, 1.0f) * 100);
        // A winner's eyes stay shut in a happy squint (the blink then has nothing to add).
        if (celebrating) e->SetBlendShapeWeight(BLINK, 85);
    }
}

void BlobCharacter::LateUpdate() {
    if (kest::RenderSystem::NothingDrawn()) return;  // face and trail are only drawn
    const float dt = kest::Runtime::Current().time.deltaTime;
    const kest::SoftBody* soft = body.Get();
    const kest::Vec3 centre = soft && soft->IsBuilt() ? soft->CenterOfMass() : GetTransform().Position();
    const kest::Vec3 velocity = soft ? soft->Velocity() : kest::Vec3(0);
    PlaceFace(centre, Heading(velocity), std::max(dt, 0.0f));
    if (kest::TrailRenderer* t = trail.Get()) {
        const float speed = glm::length(kest::Vec2(velocity.x, velocity.z));
        t->emitting = speed > kTrailSpeed;
        t->GetTransform().SetPosition({centre.x, centre.y - kRestRadius + 0.04f, centre.z});
    }
}

void BlobCharacter::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<BlobCharacter>("BlobCharacter");
}
