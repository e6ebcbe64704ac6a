// BlobCharacter: the character of a thrower's blob, for the eye only. ThrowerLook adds it to the blob
// object, which then gets:
// - a face ("Face" child): two cartoon eyes on the side of the blob that faces the camera, turned a
//   little toward where the blob is heading. The eyes are one mesh with blend shapes: "Blink" closes
//   them (the kit's EyeBlink drives it, on a random stream of its own), "LookRight", "LookLeft",
//   "LookUp" and "LookDown" move the pupils toward the throw: the pull's direction while the player
//   aims, the blob's own heading while it slides (the computer's blob looks where it goes);
// - squash and stretch: the drawn surface (SoftBodySkin) stretches along the blob's motion and
//   squashes and wobbles on a landing (Land) and on a win;
// - a trail ("Trail" child) in the side's colour along the floor behind a sliding blob;
// - a win: the winning side's blob hops on the spot with its eyes shut happily and throws confetti
//   of its colour (a particle effect on its own random stream).
// A look only: no collider or body, nothing physics reads (the body's centre and velocity are only
// read), no draw from the run's random source, so a seeded run plays exactly as it does without it.
// Lifetime: the face's mesh, texture and material are this component's; the face, trail and confetti
// are child objects of the blob and go with it.
#pragma once

#include <memory>

#include "base/KestBehaviour.h"
#include "runtime/core/Math.h"

namespace kest {
class FieldRegistry;
class Material;
class Mesh;
class ParticleEffect;
class SceneObject;
class SkinnedMeshRenderer;
class SoftBody;
class Texture;
class TrailRenderer;
}  // namespace kest

class BlobCharacter : public KestBehaviour {
public:
    enum Shape : int { BLINK = 0, LOOK_RIGHT = 1, LOOK_LEFT = 2, LOOK_UP = 3, LOOK_DOWN = 4 };
    static constexpr float EYE_RADIUS = 0.105f;   // world units (the blob's radius is about 0.4)
    static constexpr float EYE_SPACING = 0.13f;   // from the face's centre to each eye's
    static constexpr float PUPIL_TRAVEL = 0.05f;  // how far a pupil moves at a full look
    static constexpr float MAX_STRETCH = 0.28f;   // along the motion at speed
    static constexpr float STRETCH_PER_SPEED = 0.05f;
    static constexpr float HOP_INTERVAL = 0.45f;  // seconds between a winner's hops
    static constexpr int CONFETTI = 40;

    // The eyes' mesh in the face's space (+Z out of the face, +Y up), with the five blend shapes.
    static std::unique_ptr<kest::Mesh> BuildEyes();

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnLevelFinished(bool success) override;

    void SetColor(kest::Color c);
    // A landing with the blob's top floor speed since the throw: a squash as strong as the landing.
    void Land(float speed);
    // The world direction the eyes look in (zero: at the camera).
    kest::Vec3 LookDirection() const { return look; }
    // The squash now: above 0 flatter, below 0 taller.
    float Squash() const { return squash; }
    bool Celebrating() const { return celebrating; }
    kest::SceneObject* Face() const;
    kest::SkinnedMeshRenderer* Eyes() const;
    kest::TrailRenderer* Trail() const;
    kest::ParticleEffect* Confetti() const;

    static void RegisterFields(kest::FieldRegistry& r);

private:
    void MakeFace(uint64_t seed);
    void MakeTrail();
    void MakeConfetti(uint64_t seed);
    void PlaceFace(kest::Vec3 centre, kest::Vec3 heading, float dt);
    kest::Vec3 Heading(kest::Vec3 velocity) const;

    kest::Ref<kest::SoftBody> body;
    kest::Ref<kest::SceneObject> face;
    kest::Ref<kest::SkinnedMeshRenderer> eyes;
    kest::Ref<kest::TrailRenderer> trail;
    kest::Ref<kest::ParticleEffect> confetti;
    std::unique_ptr<kest::Mesh> eyeMesh;
    std::unique_ptr<kest::Texture> eyeTexture;
    std::unique_ptr<kest::Material> eyeMaterial;
    kest::Color sideColor{1, 1, 1, 1};
    kest::Vec3 look{0};             // smoothed
    kest::Vec3 faceAxis{0, 0, -1};  // smoothed: out of the face
    float squash = 0, squashSpeed = 0;
    bool celebrating = false;
    float hopTimer = 0;
};
