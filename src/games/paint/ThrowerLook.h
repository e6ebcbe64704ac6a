// ThrowerLook: how a thrower's blob shows its side, and the effects of its throws. Effects only: it
// adds no collider or body, changes nothing physics reads, and its splash draws from a random stream of
// its own, so a seeded run plays exactly as it does without it.
// - The body: the blob renderer's own material instance, tinted with the side's colour (lightened a
//   little, so the blob stands out on its own paint; the lit shading keeps it round).
// - A soft round shadow on the floor under the blob's centre (a quad with "materials/blob-shadow"),
//   placed after every frame's updates where the painter's downward ray met the floor; hidden when the
//   ray found no floor (over a hole, or falling). Without that material (logged) there is no shadow.
// - The blob's own particle effects without a material, and the splash, draw round dots
//   ("materials/blob-splash") rather than squares.
// - On a throw (Thrower::Throw calls Thrown): the throw sound. When the thrown blob's rush is spent
//   (its floor speed, having passed MOVING_SPEED, falls below SETTLED_SPEED or SETTLED_SHARE of its
//   top speed since the throw, while over the floor): a splash of particles in the side's colour and
//   the landing sound. One landing per throw.
// - A hard landing (the slide's top speed above STRONG_LANDING_SPEED): a splat of the side's colour
//   on the floor ("materials/blob-splat") that springs open and fades within SPLAT_TIME, and for the
//   player's blob a short shake of the view (LandingShake, beside the camera rig).
// - The blob's character (BlobCharacter): its face, squash and stretch, trail and win hop.
// - On a fall into a hole (Thrower's hole trigger calls Fell): the falling whistle, once per blob.
// Sounds play on the blob's own sound source through KestTemplate::Audio (PlayOn), so the player's
// sound switch applies and the module's pool (whose shuffle draws from the run's random source) is
// left alone; without the module the effects stay silent.
// Thrower::SetColor adds one to the blob object (Ensure) and gives it the colour; its shadow and splash
// are child objects of the blob and go with it.
#pragma once

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/core/Random.h"

namespace kest {
class FieldRegistry;
class ParticleEffect;
class Runtime;
class SceneObject;
class SoundSource;
}  // namespace kest

class Thrower;

class ThrowerLook : public kest::Component {
public:
    static constexpr float BODY_TINT = 0.75f;      // share of the side's colour in the body, the rest white
    static constexpr float SHADOW_SIZE = 1.5f;     // world units across, at rest on the floor
    static constexpr float MOVING_SPEED = 1.2f;    // floor speed (units/s) at which a thrown blob slides
    static constexpr float SETTLED_SPEED = 0.35f;  // ... and below which its slide has ended,
    static constexpr float SETTLED_SHARE = 0.4f;   // or below this share of the throw's top speed
    static constexpr float SPEED_WINDOW = 0.1f;    // game seconds the floor speed is measured over
    static constexpr int SPLASH_PARTICLES = 16;
    static constexpr float COMPUTER_VOLUME = 0.45f;      // the computer's sounds sit under the player's
    static constexpr float STRONG_LANDING_SPEED = 2.6f;  // top floor speed (units/s) of a hard landing
    static constexpr float SPLAT_SIZE = 1.6f;            // world units across, fully open
    static constexpr float SPLAT_TIME = 0.9f;            // game seconds from a splat to its fading out
    static constexpr float SHAKE_PER_SPEED = 0.03f;      // the view's shake per unit of top speed

    // The look on the thrower's blob object, made with its shadow and splash on first use.
    static ThrowerLook& Ensure(Thrower& thrower);

    void SetColor(kest::Color c);
    // Tints the body again with the side's colour, after its materials were put back to the
    // authored ones (the worn list does that before each change); nothing before SetColor.
    void ReapplyTint();
    // A throw was made (its impulse may be zero): plays the throw sound and waits for the landing.
    void Thrown();
    // The blob entered a hole: plays the fall sound (once; a blob falls through more than one trigger).
    void Fell();
    // Landings seen so far (tests).
    int Landings() const { return landings; }
    kest::SceneObject* Shadow() const;
    kest::ParticleEffect* Splash() const;
    kest::SceneObject* Splat() const;
    // Hard landings seen so far (tests).
    int StrongLandings() const { return strongLandings; }

    static void RegisterFields(kest::FieldRegistry& r);
    void Awake() override;
    void LateUpdate() override;

private:
    void MakeShadow(kest::Runtime& runtime);
    void MakeSplat(kest::Runtime& runtime);
    void Land(kest::Vec3 floorPoint);
    void UpdateSplat(float dt);
    void PlaySound(const char* clip) const;
    bool Computer() const;

    void TintBody();

    kest::Color sideColor{1, 1, 1, 1};
    bool colored = false;
    kest::Ref<kest::SceneObject> shadow;
    kest::Ref<kest::ParticleEffect> splash;
    kest::Ref<kest::SceneObject> splat;
    kest::Vec3 splatAt{0};
    float splatAge = -1;  // game seconds since the splat; below 0 none is showing
    kest::Random splatRandom;
    kest::Ref<kest::SoundSource> voice;
    kest::Vec3 sampleStart{0};     // where the current speed window began
    float sampleTime = 0;          // game seconds into it
    bool awaitingLanding = false;  // thrown, and the slide has not ended yet
    bool sliding = false;          // the thrown blob has passed MOVING_SPEED
    bool fell = false;             // the fall sound has played
    float peakSpeed = 0;           // the top floor speed since the throw
    int landings = 0;
    int strongLandings = 0;
};
