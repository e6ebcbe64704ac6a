// Character effects of the kit: EyeBlink drives one blend shape of a face mesh to blink at random
// intervals; Ragdoll switches a character between animated (closed: animator on, parts kinematic with
// trigger colliders) and simulated (open: animator off, parts dynamic with solid colliders) and can
// push its parts; SwingAnimation swings an object about its z axis for ever, like a pendulum.
// Each works on its own once placed in a template. The blink and the swing use game time, so they
// pause with the time scale; both end with their component (tweens are tied to it as their target).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/events/GameEvents.h"
#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/core/Random.h"
#include "runtime/core/Routine.h"
#include "runtime/tween/Ease.h"

namespace kest {
class Animator;
class Collider;
class FieldRegistry;
class Rigidbody;
class SkinnedMeshRenderer;
class Transform;
}  // namespace kest

class EyeBlink : public kest::Component {
public:
    kest::Ref<kest::SkinnedMeshRenderer> eye;
    int32_t BlendShapeIndex = 0;
    std::string BlendShapeName;  // when set, the shape is found by name and BlendShapeIndex ignored

    // Random pause between blinks and length of each half of a blink, in seconds.
    static constexpr float kMinInterval = 1.5f, kMaxInterval = 4.0f;
    static constexpr float kMinHalfBlink = 0.05f, kMaxHalfBlink = 0.1f;

    void Start() override;
    kest::Routine BlinkRoutine();
    int BlinkCount() const { return blinks; }
    // Draws the pauses and blink lengths from a stream of its own instead of the run's random source,
    // for a face that must not move the draws the game's play is made from (call before Start).
    void UseOwnRandom(uint64_t seed) { ownRandom.emplace(seed); }

private:
    float Weight() const;
    void SetWeight(float w);
    float RandomRange(float a, float b);
    int index = -1;
    int blinks = 0;
    std::optional<kest::Random> ownRandom;
};

class Ragdoll : public kest::Component {
public:
    enum class AwakeStatus : int32_t { OpenOnAwake = 0, CloseOnAwake = 1 };

    AwakeStatus awakeStatus = AwakeStatus::OpenOnAwake;
    kest::Ref<kest::Rigidbody> ForcePart;
    std::vector<kest::Ref<kest::Rigidbody>> Rigidbodies;
    std::vector<kest::Ref<kest::Collider>> Colliders;
    BoolCallbackEvent StatusChangedEvent;

    void Awake() override;
    void Open();
    void Close();
    void AutoFindReferences();
    void ApplyForceTargetPart(kest::Vec3 force);
    void ApplyForceAllParts(kest::Vec3 force);

protected:
    kest::Ref<kest::Animator> _animator;

private:
    void Switch(bool toOpen);
};

class SwingAnimation : public kest::Component {
public:
    float angle = 30;
    float duration = 1;
    kest::Ease ease = kest::Ease::InOutQuint;
    kest::Ref<kest::Transform> target;
    int32_t directionMultiplier = 1;

    void Awake() override;
    void Swing();
    float CurrentAngle() const { return current; }

private:
    void SetAngle(float z);
    float current = 0;
};

void RegisterCharacterEffectTypes(kest::FieldRegistry& r);
