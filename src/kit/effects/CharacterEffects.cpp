#include "kit/effects/CharacterEffects.h"

#include <cmath>

#include "kit/KitChecks.h"
#include "runtime/anim/Animator.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/engine/Engine.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/render/BlendShapes.h"
#include "runtime/render/Renderer.h"
#include "runtime/tween/TweenService.h"

namespace {
// Draws from the current Runtime's generator; a blink takes two values from it, one for the pause
// and one for the speed.
float RandomRange(float a, float b) {
    return kest::Runtime::Current().random.Range(a, b);
}
}  // namespace

float EyeBlink::RandomRange(float a, float b) {
    return ownRandom ? ownRandom->Range(a, b) : ::RandomRange(a, b);
}

// ---- blink ----------------------------------------------------------------------------------------

void EyeBlink::Start() {
    kest::SkinnedMeshRenderer* mesh = eye.Get();
    if (!mesh) {
        kest::Log::Warning(
            kest::Str("EyeBlink on '", GetSceneObject().Name(), "': no eye mesh set; it does not blink"));
        return;
    }
    index = BlendShapeName.empty() ? BlendShapeIndex : kest::FindBlendShape(*mesh, BlendShapeName);
    // Covers both ways of choosing the shape: a name that was not found and a number the mesh does
    // not have, such as 5 on a mesh with 5 shapes. Weight and SetWeight pass index on unchecked,
    // so the routine must not start without this test.
    if (index < 0 || index >= mesh->BlendShapeCount()) {
        kest::Log::Warning(kest::Str("EyeBlink on '", GetSceneObject().Name(), "': blend shape ",
                                     BlendShapeName.empty() ? std::to_string(index) : BlendShapeName,
                                     " is not on the eye mesh; it does not blink"));
        // Reset only after the message, which prints the rejected number.
        index = -1;
        return;
    }
    StartRoutine(BlinkRoutine());
}

float EyeBlink::Weight() const {
    const kest::SkinnedMeshRenderer* mesh = eye.Get();
    return mesh ? mesh->GetBlendShapeWeight(index) : 0.0f;
}

void EyeBlink::SetWeight(float w) {
    if (kest::SkinnedMeshRenderer* mesh = eye.Get()) mesh->SetBlendShapeWeight(index, w);
}

// Each pass notes the resting weight, pauses, then closes and opens the eye with one tween. With a
// resting weight of 20 and half = 0.08, the weight goes from 20 to 100 in 0.08 s and the second
// yoyo loop takes it back, 0.16 s in all.
kest::Routine EyeBlink::BlinkRoutine() {
    kest::Ref<EyeBlink> self(this);
    while (true) {
        const float initial = Weight();
        co_await kest::WaitSeconds{RandomRange(kMinInterval, kMaxInterval)};
        const float half = RandomRange(kMinHalfBlink, kMaxHalfBlink);
        const kest::TweenHandle tween = kest::Engine::Current()
                                            .Tweens()
                                            .To<float>([self] { return self ? self->Weight() : 0.0f; },
                                                       [self](float w) {
                                                           if (self) self->SetWeight(w);
                                                       },
                                                       100.0f, half)
                                            .SetEase(kest::Ease::Linear)
                                            .SetLoops(2, kest::LoopType::Yoyo)
                                            .SetTarget(kest::Ref<kest::Object>(this));
        // Holds the loop until the tween has ended; otherwise the weight would be reset at once,
        // while the tween was still writing to it.
        co_await kest::WaitUntil{[tween] { return !tween.IsActive(); }};
        // The tween's last value may be a hair off; the face goes back to exactly where it was.
        SetWeight(initial);
        ++blinks;
    }
}

// ---- ragdoll --------------------------------------------------------------------------------------

void Ragdoll::Awake() {
    // Must come before Open or Close, because Switch turns this animator on or off.
    _animator = kest::Ref<kest::Animator>(GetComponent<kest::Animator>());
    if (awakeStatus == AwakeStatus::CloseOnAwake)
        Close();
    else
        Open();
}

void Ragdoll::Switch(bool toOpen) {
    if (kest::Animator* a = _animator.Get()) a->SetEnabled(!toOpen);
    if (Rigidbodies.empty()) return;
    for (const auto& part : Rigidbodies)
        if (kest::Rigidbody* rb = part.Get()) rb->isKinematic = !toOpen;
    for (const auto& shape : Colliders)
        if (kest::Collider* c = shape.Get()) c->isTrigger = !toOpen;
    StatusChangedEvent.Invoke(toOpen);
}

void Ragdoll::Open() {
    Switch(true);
}
void Ragdoll::Close() {
    Switch(false);
}

void Ragdoll::AutoFindReferences() {
    // Replaces both lists, including entries set in a template. The parts found keep their
    // kinematic and trigger flags until the next Open or Close.
    std::vector<kest::Rigidbody*> bodies;
    GetSceneObject().GetComponentsInChildren<kest::Rigidbody>(bodies, true);
    std::vector<kest::Collider*> shapes;
    GetSceneObject().GetComponentsInChildren<kest::Collider>(shapes, true);
    Rigidbodies.assign(bodies.begin(), bodies.end());
    Colliders.assign(shapes.begin(), shapes.end());
}

void Ragdoll::ApplyForceTargetPart(kest::Vec3 force) {
    if (kest::Rigidbody* rb = ForcePart.Get()) rb->AddForce(force, kest::ForceMode::Force);
}

void Ragdoll::ApplyForceAllParts(kest::Vec3 force) {
    // Each body gets the whole force, it is not shared out: 50 on 10 parts adds up to 500.
    for (const auto& part : Rigidbodies)
        if (kest::Rigidbody* rb = part.Get()) rb->AddForce(force, kest::ForceMode::Force);
}

// ---- swing ----------------------------------------------------------------------------------------

void SwingAnimation::SetAngle(float z) {
    // The tweens read their start value from current, not from the transform, whose Euler angle
    // may come back as 350 for -10. Writing the angle also sets the target's local x and y
    // rotation to 0.
    current = z;
    if (kest::Transform* t = target.Get()) t->SetLocalEulerAngles(kest::Vec3(0, 0, z));
}

void SwingAnimation::Awake() {
    kest::Transform* t = target.Get();
    if (!t) {
        kest::Log::Warning(
            kest::Str("SwingAnimation on '", GetSceneObject().Name(), "': no target set; nothing swings"));
        return;
    }
    // The negated comparisons also refuse NaN. An angle of 0 would make the division for share
    // below 0 / 0.
    if (!(duration > 0) || !(angle > 0)) {
        kest::Log::Warning(kest::Str("SwingAnimation on '", GetSceneObject().Name(), "': angle ", angle,
                                     " and duration ", duration, " must be above 0; nothing swings"));
        return;
    }
    // The first half-swing is timed from the current angle: the share of the full sweep (2 x angle)
    // still to go to the first extreme.
    float z = t->LocalEulerAngles().z;
    // Brings the angle into the signed range: 350 becomes -10. The clamp then keeps share between
    // 0.5 and 1.
    if (z > 180) z -= 360;
    z = std::clamp(z, -angle, angle);
    current = z;
    // The first move crosses the middle to the far extreme. With angle 30, duration 1 and z = -10
    // it heads for +30, share is 40 / 60 and it takes about 0.67 s. directionMultiplier is the
    // sign of the extreme after that one, here -1.
    const bool towardPlus = z < 0;
    directionMultiplier = towardPlus ? -1 : 1;
    const float first = towardPlus ? angle : -angle;
    const float share = std::fabs(first - z) / (2 * angle);
    kest::Ref<SwingAnimation> self(this);
    kest::Engine::Current()
        .Tweens()
        .To<float>([self] { return self ? self->current : 0.0f; },
                   [self](float v) {
                       if (self) self->SetAngle(v);
                   },
                   first, duration * share)
        .SetEase(ease)
        .SetTarget(kest::Ref<kest::Object>(this))
        .OnComplete([self] {
            if (self) self->Swing();
        });
}

void SwingAnimation::Swing() {
    kest::TweenService& tweens = kest::Engine::Current().Tweens();
    kest::Ref<SwingAnimation> self(this);
    auto get = [self] { return self ? self->current : 0.0f; };
    auto set = [self](float v) {
        if (self) self->SetAngle(v);
    };
    // The first move ended at -a, so the sequence goes to a and back to -a. Each restart therefore
    // begins at the angle where the last pass stopped, without a jump; one pass takes twice the
    // duration.
    const float a = angle * static_cast<float>(directionMultiplier);
    const kest::TweenHandle there = tweens.To<float>(get, set, a, duration).SetEase(ease);
    const kest::TweenHandle back = tweens.To<float>(get, set, -a, duration).SetEase(ease);
    tweens.Sequence()
        .Append(there)
        .Append(back)
        .SetLoops(-1, kest::LoopType::Restart)
        .SetTarget(kest::Ref<kest::Object>(this));
}

void RegisterCharacterEffectTypes(kest::FieldRegistry& r) {
    r.AddComponentType<EyeBlink>("EyeBlink")
        .Field("eye", &EyeBlink::eye)
        .Field("BlendShapeIndex", &EyeBlink::BlendShapeIndex)
        .Field("BlendShapeName", &EyeBlink::BlendShapeName)
        .Check([](const nlohmann::json& f, kest::DecodeContext& ctx) {
            kitcheck::Required(f, ctx, "eye", "the character does not blink");
        });
    r.AddEnum<Ragdoll::AwakeStatus>("Ragdoll.AwakeStatus",
                                    {{"OpenOnAwake", Ragdoll::AwakeStatus::OpenOnAwake},
                                     {"CloseOnAwake", Ragdoll::AwakeStatus::CloseOnAwake}});
    r.AddComponentType<Ragdoll>("Ragdoll")
        .Field("awakeStatus", &Ragdoll::awakeStatus)
        .Field("ForcePart", &Ragdoll::ForcePart)
        .Field("Rigidbodies", &Ragdoll::Rigidbodies)
        .Field("Colliders", &Ragdoll::Colliders)
        .Field("StatusChangedEvent", &Ragdoll::StatusChangedEvent)
        .Method("Open", &Ragdoll::Open)
        .Method("Close", &Ragdoll::Close);
    // directionMultiplier is not a field here because Awake works it out from the starting angle.
    r.AddComponentType<SwingAnimation>("SwingAnimation")
        .Field("angle", &SwingAnimation::angle)
        .Field("duration", &SwingAnimation::duration)
        .Field("ease", &SwingAnimation::ease)
        .Field("target", &SwingAnimation::target)
        .Check([](const nlohmann::json& f, kest::DecodeContext& ctx) {
            kitcheck::Required(f, ctx, "target", "nothing swings");
            kitcheck::NonNegative(f, ctx, "duration", "nothing swings");
        });
}
