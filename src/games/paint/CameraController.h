// CameraController: the camera rig on the game scene's main camera. It can follow a position target at
// a distance turned by `lookAngle` around the world up axis plus a world offset (critically damped),
// turn smoothly toward a rotation target, and shake. `updateType` picks when CameraFocus runs: each
// physics step, after the frame's updates, or in the frame's update. The level writes the offsets when
// it is created and sets the camera's field of view itself.
// Lifetime: lives with the game scene; `instance` is a Ref, so the next scene's rig takes its place.
// A shake is a timed routine of this component and ends with it.
#pragma once

#include <cstdint>

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"

namespace kest {
class Camera;
class FieldRegistry;
class Transform;
}  // namespace kest

class CameraController : public kest::Component {
public:
    enum class CameraUpdateType : int32_t { Fixed = 0, Late = 1, Normal = 2 };

    static inline kest::Ref<CameraController> instance;

    kest::Ref<kest::Camera> cam;
    CameraUpdateType updateType = CameraUpdateType::Late;
    bool follow = false;
    bool rotate = false;
    bool rotateAllAxis = false;
    bool rotateWithTarget = false;
    kest::Ref<kest::Transform> positionTarget;
    kest::Ref<kest::Transform> rotationTarget;
    float xDistance = 0;
    float yDistance = 0;
    float zDistance = 0;
    float xOffset = 0;
    float yOffset = 0;
    float zOffset = 0;
    float lookAngle = 0;
    float rotationSmooth = 5;
    float positionSmooth = 0.3f;
    kest::Vec3 refVelocity{0};
    float shakeMagnitude = 0.1f;

    void Awake() override;
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;

    // One step of following and turning over the current step's duration.
    void CameraFocus();
    void SetSmooth(float position, float rotation);
    // 0: Late, 1: Normal, 2: Fixed (not the enumeration's numbering); other values change nothing.
    void SetUpdateType(int32_t x = 0);
    // A target given as none keeps the current one.
    void SetTarget(kest::Transform* positionT, kest::Transform* rotationT = nullptr);
    void SetOffset(float ofx, float ofy, float ofz);
    void SetValues(float x, float y, float z);
    void SetValues(float x, float y, float z, float angle);
    void SetSpecs(bool _follow = true, bool _rotate = true);
    void CameraShake(float duration = 0.25f, float _shakeMagnitude = 0.1f);

    // (zDistance, yDistance, xDistance) turned by `yawDegrees` around the world up axis; a positive
    // angle turns +z toward +x.
    kest::Vec3 TurnedDistance(float yawDegrees) const;

    static void RegisterFields(kest::FieldRegistry& r);

private:
    void Focus(float dt);
    kest::Routine ShakeRoutine(float duration);
};

// Critically damped move of `current` toward `target` that arrives in about `smoothTime` seconds
// without overshoot; `velocity` carries the motion from call to call.
kest::Vec3 SmoothDamp(kest::Vec3 current, kest::Vec3 target, kest::Vec3& velocity, float smoothTime, float dt);
