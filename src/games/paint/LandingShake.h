// LandingShake: a short shake of the view on a hard landing, beside the camera rig (CameraController
// and its own CameraShake stay as they are). It sits on the main camera's object (On adds it there)
// and moves only the camera's drawOffset: the picture shakes, while the camera's Transform, the rig's
// smoothing and every screen-point conversion (input, the bot's aim) are untouched. Each Kick starts
// a shake of DURATION game seconds whose size falls from its magnitude to 0; a stronger kick during
// one takes over. Its jitter comes from a random stream of its own, so play is the same without it.
// Lifetime: lives with the camera; the offset is put back to zero when a shake ends or it is disabled.
#pragma once

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/core/Random.h"

namespace kest {
class Camera;
class FieldRegistry;
}  // namespace kest

class LandingShake : public kest::Component {
public:
    static constexpr float DURATION = 0.22f;
    static constexpr float MAX_MAGNITUDE = 0.18f;  // world units

    // The shake on the main camera (added on first use); nullptr without a main camera.
    static LandingShake* On(kest::Camera* camera);

    // Shakes by up to `magnitude` world units (clamped to MAX_MAGNITUDE).
    void Kick(float magnitude);
    bool Shaking() const { return left > 0; }

    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;

    static void RegisterFields(kest::FieldRegistry& r);

private:
    kest::Random random;
    float left = 0;       // game seconds of the shake still to come
    float magnitude = 0;  // at the shake's start
};
