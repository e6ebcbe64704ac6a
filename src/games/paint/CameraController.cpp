#include "games/paint/CameraController.h"

#include <algorithm>

#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Time.h"
#include "runtime/core/Transform.h"
#include "runtime/render/Camera.h"

kest::Vec3 SmoothDamp(kest::Vec3 current, kest::Vec3 target, kest::Vec3& velocity, float smoothTime, float dt) {
    if (dt <= 0) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    // The closed form of a critically damped spring, with the exponential by its Pade approximant.
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const kest::Vec3 change = current - target;
    const kest::Vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    kest::Vec3 result = target + (change + temp) * decay;
    // Never pass the target: once across it, stop there.
    if (glm::dot(target - current, result - target) > 0) {
        result = target;
        velocity = kest::Vec3(0);
    }
    return result;
}

void CameraController::Awake() {
    if (!instance) instance = kest::Ref<CameraController>(this);
    cam = kest::Ref<kest::Camera>(GetComponent<kest::Camera>());
}

void CameraController::FixedUpdate() {
    if (updateType == CameraUpdateType::Fixed) CameraFocus();
}
void CameraController::Update() {
    if (updateType == CameraUpdateType::Normal) CameraFocus();
}
void CameraController::LateUpdate() {
    if (updateType == CameraUpdateType::Late) CameraFocus();
}

void CameraController::CameraFocus() { Focus(kest::Time::DeltaTime()); }

kest::Vec3 CameraController::TurnedDistance(float yawDegrees) const {
    const kest::Quat turn = glm::angleAxis(glm::radians(yawDegrees), kest::Vec3(0, 1, 0));
    return turn * kest::Vec3(zDistance, yDistance, xDistance);
}

void CameraController::Focus(float dt) {
    const kest::Transform* target = positionTarget.Get();
    if (!target) return;
    const kest::Transform* looked = rotationTarget.Get();
    const float yaw = lookAngle + (rotateWithTarget && looked ? looked->LocalEulerAngles().y : 0.0f);
    const kest::Vec3 offset = TurnedDistance(yaw);
    const kest::Vec3 worldOffset(xOffset, yOffset, zOffset);
    kest::Transform& self = GetTransform();
    if (follow) {
        const kest::Vec3 desired = target->Position() + offset + worldOffset;
        self.SetPosition(SmoothDamp(self.Position(), desired, refVelocity, positionSmooth, dt));
    }
    if (looked && rotate) {
        kest::Vec3 direction = looked->Position() - self.Position() + worldOffset;
        if (!rotateAllAxis) direction.y = 0;
        if (glm::length(direction) < 1e-6f) return;
        const kest::Quat wanted = kest::Transform::LookRotation(direction, kest::Vec3(0, 1, 0));
        self.SetRotation(glm::slerp(self.Rotation(), wanted, std::clamp(dt * rotationSmooth, 0.0f, 1.0f)));
    }
}

void CameraController::SetSmooth(float position, float rotation) {
    positionSmooth = position;
    rotationSmooth = rotation;
}

void CameraController::SetUpdateType(int32_t x) {
    switch (x) {
        case 0: updateType = CameraUpdateType::Late; break;
        case 1: updateType = CameraUpdateType::Normal; break;
        case 2: updateType = CameraUpdateType::Fixed; break;
        default: break;
    }
}

void CameraController::SetTarget(kest::Transform* positionT, kest::Transform* rotationT) {
    if (positionT) positionTarget = kest::Ref<kest::Transform>(positionT);
    if (rotationT) rotationTarget = kest::Ref<kest::Transform>(rotationT);
}

void CameraController::SetOffset(float ofx, float ofy, float ofz) {
    xOffset = ofx;
    yOffset = ofy;
    zOffset = ofz;
}

void CameraController::SetValues(float x, float y, float z) {
    xDistance = x;
    yDistance = y;
    zDistance = z;
}

void CameraController::SetValues(float x, float y, float z, float angle) {
    SetValues(x, y, z);
    lookAngle = angle;
}

void CameraController::SetSpecs(bool _follow, bool _rotate) {
    follow = _follow;
    rotate = _rotate;
}

void CameraController::CameraShake(float duration, float _shakeMagnitude) {
    shakeMagnitude = _shakeMagnitude;
    StartRoutine(ShakeRoutine(duration));
}

kest::Routine CameraController::ShakeRoutine(float duration) {
    const double end = kest::Time::GameTime() + duration;
    kest::Random& random = kest::Runtime::Current().random;
    while (end > kest::Time::GameTime()) {
        const float m = shakeMagnitude;
        const float r1 = random.Value();
        const float r2 = random.Value();
        GetTransform().Translate({r1 * 2 * m - m, r2 * 2 * m - m, 0});
        co_await kest::NextFrame{};
    }
}

void CameraController::RegisterFields(kest::FieldRegistry& r) {
    r.AddEnum<CameraUpdateType>("CameraController.CameraUpdateType", {{"Fixed", CameraUpdateType::Fixed},
                                                                      {"Late", CameraUpdateType::Late},
                                                                      {"Normal", CameraUpdateType::Normal}});
    r.AddComponentType<CameraController>("CameraController")
        .Field("updateType", &CameraController::updateType)
        .Field("follow", &CameraController::follow)
        .Field("rotate", &CameraController::rotate)
        .Field("rotateAllAxis", &CameraController::rotateAllAxis)
        .Field("rotateWithTarget", &CameraController::rotateWithTarget)
        .Field("positionTarget", &CameraController::positionTarget)
        .Field("rotationTarget", &CameraController::rotationTarget)
        .Field("xDistance", &CameraController::xDistance)
        .Field("yDistance", &CameraController::yDistance)
        .Field("zDistance", &CameraController::zDistance)
        .Field("xOffset", &CameraController::xOffset)
        .Field("yOffset", &CameraController::yOffset)
        .Field("zOffset", &CameraController::zOffset)
        .Field("lookAngle", &CameraController::lookAngle)
        .Field("rotationSmooth", &CameraController::rotationSmooth)
        .Field("positionSmooth", &CameraController::positionSmooth)
        .Field("shakeMagnitude", &CameraController::shakeMagnitude);
}
